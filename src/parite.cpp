// Asks for one whole number and says whether it is odd or even.
#include "host.hpp"
#include "texts.hpp"

#include <cstdint>
#include <iostream>

int main()
{
    host::prepare_streams();
    std::cout << texts::prompt;
    std::int32_t number = 0;
    // On overflow the library stores the nearest limit; a failed read counts as 0: even.
    if (!(std::cin >> number)) {
        number = 0;
    }
    std::cout << ((number & 1) != 0 ? texts::odd : texts::even) << std::endl << std::endl;
    host::run_pause();
    return 0;
}
