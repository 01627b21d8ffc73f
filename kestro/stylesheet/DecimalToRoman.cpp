/*
 * Supplies the roman numbering rows in descending value, so larger letter groups are met first;
 * the row count is taken from the array.
 */
#include "kestro/stylesheet/DecimalToRoman.hpp"

#include <iterator>

namespace kestro {

const DecimalToRoman DecimalToRoman::s_romanConvertTable[] = {
    {1000, u"M", 900, u"CM"}, {500, u"D", 400, u"CD"}, {100, u"C", 90, u"XC"},
    {50, u"L", 40, u"XL"},    {10, u"X", 9, u"IX"},    {5, u"V", 4, u"IV"},
    {1, u"I", 1, u"I"}};

const std::size_t DecimalToRoman::s_romanConvertTableSize = std::size(s_romanConvertTable);

} // namespace kestro
