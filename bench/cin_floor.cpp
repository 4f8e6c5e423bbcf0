// The least any program pays that reads an int with std::cin and writes one
// line with std::cout: the floor parite's own footprint is measured against.
#include <iostream>

int main()
{
    int number = 0;
    std::cin >> number;
    std::cout << ((number & 1) != 0 ? "odd" : "even") << '\n';
    return 0;
}
