/* What users read, in one place: the program's prompt and verdicts and the
 * pause stand-in's message. C and C++ include it with TEXT defined; CMake,
 * the shell checks and the benchmark read its TEXT lines as they stand,
 * so each is one line and a text holds no " and no \. */
TEXT(prompt, "Donnez un entier : ")
TEXT(odd, "Il est impair.")
TEXT(even, " Il est pair.")
TEXT(pause_message, "Appuyez sur une touche pour continuer...")
