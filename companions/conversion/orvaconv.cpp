// The orvaconv program; for now it only names itself.
#include <cstdio>

int main()
{
    std::puts("OrvaConv");
    return 0;
}
