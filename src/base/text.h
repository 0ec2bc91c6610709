// base/text.h: the text helpers of the line parsers, the handlers and the file readers.
#pragma once
#include <cstddef>

constexpr const char* WORD_DELIMITERS = " \t\n\r";
constexpr const char* LINE_END_DELIMITERS = "\n\r";

// Skips leading delimiters and cuts the next word in place, moving *cursor past its delimiter
// (or to the end of the text). nullptr, with *cursor unchanged, when no word is left or when the
// cursor or *cursor is nullptr.
char* NextToken(char** cursor, const char* delimiters);
// Copies src with its terminating zero, in capitals; dest may be src.
void UpperCopy(char* dest, const char* src);
// Copies text into dest of the given size, cutting what does not fit.
void CopyCut(char* dest, std::size_t size, const char* text);
// Cuts the white space (space, tab, newline, carriage return) from both ends of text in place;
// nullptr when text is nullptr or nothing else is left.
char* Trimmed(char* text);
// The leading decimal integer of text after optional white space and a sign, as "%d" reads it,
// but clamped to the int range. Returns false, with value 0, when text holds no such number.
bool ReadInteger(const char* text, int& value);
