/* A lesson program that does nothing: what the launch benchmarks start. */
int main(void)
{
    return 0;
}
