// The okaback program; for now it only names itself.
#include <cstdio>

int main()
{
    std::puts("OkaBack");
    return 0;
}
