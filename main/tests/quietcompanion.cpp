// A companion program stand-in that does nothing and succeeds.
int main()
{
    return 0;
}
