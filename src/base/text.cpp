/*
 * Text helpers that work in the caller's buffers and allocate nothing. Splitting and trimming
 * write zeros into the text, so it must be writable, and the words returned point into it.
 */
#include "base/text.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "base/numbers.h"

char* NextToken(char** cursor, const char* delimiters) {
    if (cursor == nullptr || *cursor == nullptr) return nullptr;
    char* word = *cursor + std::strspn(*cursor, delimiters);
    if (*word == '\0') return nullptr;
    char* end = word + std::strcspn(word, delimiters);
    // At the end of the text the cursor stays on the terminator, so the next call returns nullptr
    // instead of running past it.
    if (*end == '\0') {
        *cursor = end;
    } else {
        *end = '\0';
        *cursor = end + 1;
    }
    return word;
}

void UpperCopy(char* dest, const char* src) {
    do {
        *dest++ = static_cast<char>(std::toupper(static_cast<unsigned char>(*src)));
    } while (*src++ != '\0');
}

void CopyCut(char* dest, std::size_t size, const char* text) {
    // A cut copy gets no terminator from strncpy, hence the next line; size must be at least 1.
    std::strncpy(dest, text, size - 1);
    dest[size - 1] = '\0';
}

char* Trimmed(char* text) {
    if (text == nullptr) return nullptr;
    text += std::strspn(text, WORD_DELIMITERS);
    std::size_t length = std::strlen(text);
    while (length > 0 && std::strchr(WORD_DELIMITERS, text[length - 1]) != nullptr) --length;
    text[length] = '\0';
    return length > 0 ? text : nullptr;
}

bool ReadInteger(const char* text, int& value) {
    value = 0;
    const auto* c = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*c)) ++c;
    bool negative = *c == '-';
    if (*c == '-' || *c == '+') ++c;
    if (!std::isdigit(*c)) return false;
    long long magnitude = 0;
    for (; std::isdigit(*c); ++c) {
        // Growth stops once past INT_MAX, so long input cannot overflow: 99999999999 stops at
        // 9999999999 and is clamped to 2147483647.
        if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (*c - '0');
    }
    if (negative) magnitude = -magnitude;
    value = ClampToInt(magnitude);
    return true;
}
