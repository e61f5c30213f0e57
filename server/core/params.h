// Request parameters: lookup by field name and form decoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The value of the field name (found as FieldNameAt finds it: a whole
// field name, so a word of a typed text, the end of another name or the
// path of a GET is never taken for it), starting skip bytes after the
// start of the name and ending before the next "&". The value is cut to
// capacity - 1 bytes, as the caller's buffer would cut it.
std::string GetParam(std::string_view text, std::string_view name, size_t skip,
                     size_t capacity);

// "0"-"9", "A"-"F" and "a"-"f" give 0 to 15; everything else -1.
int HexDigitValue(char c);

// "%" and two digits give one byte (16 x high + low, modulo 256, so a
// non-digit counting -1 still yields a byte); "+" gives a blank.
std::string DecodeFormValue(std::string_view value);

// Every byte but letters, digits and "-._*" as "%" and two capital hex
// digits, a blank too: each of the parameter decoders (with "+" as a
// blank or as itself) gives back exactly the bytes sent.
std::string EncodeFormValue(std::string_view value);
// value with every byte that keep() refuses written as "%XX" (capitals):
// the one encoder behind form values and the paths of links.
std::string PercentEncode(std::string_view value, bool (*keep)(char));
