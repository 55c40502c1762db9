// The codec tables, built into the library by make_codec_tables
// (codec_tables_data.cpp in the build tree).
#include "jString/codec_tables.h"

namespace kivra::codec_tables {

extern const EncodeTable kEncodeTable;
extern const DecodeTable kDecodeTable;

const EncodeTable& Encoder() { return kEncodeTable; }
const DecodeTable& Decoder() { return kDecodeTable; }

}  // namespace kivra::codec_tables
