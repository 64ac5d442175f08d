// A companion program stand-in that always fails with exit code 3.
int main()
{
    return 3;
}
