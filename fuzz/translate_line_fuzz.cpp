// Fuzzes template expansion with arbitrary template bytes and arbitrary record fields.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "listing/template.h"

namespace {

// Fills every byte of the field from the input, so it may lack a terminator.
template <std::size_t N>
void fill_raw(char (&field)[N], FuzzedDataProvider& input)
{
    std::string bytes = input.ConsumeBytesAsString(N);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    TicFile tic;
    AreaRecord area{};
    fill_raw(tic.file_name, input);
    fill_raw(tic.file_desc, input);
    fill_raw(area.name, input);
    fill_raw(area.description, input);
    tic.file_size = input.ConsumeIntegral<int32_t>();
    tic.total_size = input.ConsumeIntegral<int32_t>();
    bool with_tic = input.ConsumeBool();
    bool with_area = input.ConsumeBool();
    std::string tmpl = input.ConsumeRemainingBytesAsString();

    std::string out = "stale";
    translate_line(tmpl, with_tic ? &tic : nullptr, with_area ? &area : nullptr, &out);

    // Text without fields is copied unchanged.
    if (tmpl.find('%') == std::string::npos && out != tmpl)
        std::abort();
    return 0;
}
