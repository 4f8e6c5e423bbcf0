// Prints the program's texts from the table, one a line (prompt, odd, even,
// the pause message), for the checks written in CMake.
#include "verdict_table.hpp"

#include <initializer_list>
#include <iostream>

int main()
{
    for (std::string const* text :
         {&verdicts::prompt, &verdicts::odd, &verdicts::even, &verdicts::pause_message}) {
        std::cout << *text << '\n';
    }
}
