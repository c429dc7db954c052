// Reading a slot's field: the name, title and date slots have 6-character opening and
// 2-character closing markers, the defaults slot 4 and 4.
#include "program/slot_fields.h"

#include <cstddef>

namespace kivo {

namespace {

std::string Field(std::string_view slot, size_t opening, size_t closing) {
  if (slot.size() < opening + closing) return {};
  return std::string(slot.substr(opening, slot.size() - opening - closing));
}

std::string TrimRight(std::string s) {
  size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

}  // namespace

std::string NameFromSlot(std::string_view slot) {
  std::string field = TrimRight(Field(slot, 6, 2));
  size_t start = field.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : field.substr(start);
}

std::string TitleFromSlot(std::string_view slot) {
  return TrimRight(Field(slot, 6, 2));
}
std::string DateFromSlot(std::string_view slot) {
  return TrimRight(Field(slot, 6, 2));
}
std::string DefaultsFromSlot(std::string_view slot) {
  return Field(slot, 4, 4);
}

}  // namespace kivo
