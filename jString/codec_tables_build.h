// The codec tables from glibc's iconv, one call per character. Without a
// usable CP932 converter the tables keep ASCII only and mark the rest as
// having no form / being invalid; IconvKnowsCp932 tells which.
#pragma once

#include <memory>

#include "jString/codec_tables.h"

namespace kivra::codec_tables {

bool IconvKnowsCp932();
std::unique_ptr<EncodeTable> BuildEncodeTableFromIconv();
std::unique_ptr<DecodeTable> BuildDecodeTableFromIconv();

}  // namespace kivra::codec_tables
