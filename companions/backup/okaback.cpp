// The OkaBack program: a placeholder until the backup program is built. It does nothing and
// says so, ending with an error, so that no caller takes it for a backup that worked.
#include <cstdio>

int main()
{
    std::fputs("OkaBack is not available in this version.\n"
               "OkaBack is nie in hierdie weergawe beskikbaar nie.\n",
               stderr);
    return 1;
}
