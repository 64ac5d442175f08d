// The OrvaConv program: a placeholder until the conversion program is built. It does nothing
// and says so, ending with an error, so that no caller takes it for a conversion that worked.
#include <cstdio>

int main()
{
    std::fputs("OrvaConv is not available in this version.\n"
               "OrvaConv is nie in hierdie weergawe beskikbaar nie.\n",
               stderr);
    return 1;
}
