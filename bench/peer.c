/* The same dialogue in plain C stdio: what a user could write instead. */
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    int number = 0;
    fputs("Donnez un entier : ", stdout);
    fflush(stdout);
    if (scanf("%d", &number) != 1) {
        number = 0;
    }
    fputs((number & 1) != 0 ? "Il est impair.\n" : " Il est pair.\n", stdout);
    fflush(stdout);
    fputs("\n", stdout);
    fflush(stdout);
    system("pause");
    return 0;
}
