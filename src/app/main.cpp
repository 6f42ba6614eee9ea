#include <cstdio>

int main() {
    std::puts("froze");
    return 0;
}
