/* The least a C program pays that reads an int with scanf and writes one
 * line, built as the static C peer is: cin_floor.cpp's counterpart, so that
 * the two floors' difference is what C++'s start-up costs over C's. */
#include <stdio.h>

int main(void)
{
    int number = 0;
    if (scanf("%d", &number) != 1) {
        number = 0;
    }
    puts((number & 1) != 0 ? "odd" : "even");
    return 0;
}
