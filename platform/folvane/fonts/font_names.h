#pragma once

#include <hb-ot.h>

#include <string>

/// The English text of the face's name record `id`, cut to its first 255 bytes; "" where the face has none.
inline std::string EnglishName(hb_face_t* tables, hb_ot_name_id_t id) {
  constexpr unsigned kLongestName = 256;  // with its terminating zero
  char text[kLongestName];
  unsigned length = sizeof text;
  hb_ot_name_get_utf8(tables, id, hb_language_from_string("en", -1), &length, text);
  return {text, length};
}
