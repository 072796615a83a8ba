#include <cstdio>

int main() {
    std::puts("simhost: nothing to run yet");
    return 0;
}
