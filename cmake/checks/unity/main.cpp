// Fails unless each source of the batch reached its own helpers.
#include <cstdio>

int firstValue();
int secondValue();

int main() {
    const int first = firstValue();
    const int second = secondValue();
    if (first != 11 || second != 22) {
        std::fprintf(stderr, "first source read %d (want 11), second read %d (want 22)\n", first, second);
        return 1;
    }
    return 0;
}
