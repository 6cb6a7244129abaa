// A program that carries the desktop tool's resources and nothing else: the
// resource test reads it where the desktop tool itself is not built.
int main()
{
    return 0;
}
