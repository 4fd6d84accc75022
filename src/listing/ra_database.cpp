/*
 * Enters a tossed file in the RA file database of its area and can take that entry back. An append
 * opens the area's three files, takes the end of the TXT file as the description's offset, fills a
 * header and an index record that share this offset and one upload date, and writes them through
 * the field writers. The writers put out each number byte by byte, so the layout on disk does not
 * depend on the host's byte order. To undo an append, the sizes must be taken before it and handed
 * to the cut afterwards. The area and configuration checks are separate calls; the append does not
 * make them itself.
 */
#include "listing/ra_database.h"

#include <cstring>
#include <string>

#include "core/config.h"
#include "core/file_name_rule.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "log/log.h"
#include "system/clock.h"
#include "system/dos_time.h"
#include "system/fixed_field.h"

namespace {

constexpr const char* UPLOADER = "Fendo";

// "<ra_dir>\<kind>\FDB<n>.<kind>", the path of one database file of area `number`.
std::string database_path(const char* kind, int number)
{
    // Kind "HDR" and number 12 give "\HDR\FDB12.HDR" below ra_dir.
    return std::string(field_text(cf.ra_dir)) + "\\" + kind + "\\FDB" + std::to_string(number) +
           "." + kind;
}

template <std::size_t N>
void write_field(const PascalStr<N>& field, FILE* stream)
{
    // N comes from the field's type, so the bytes written, N + 1, match the field's size in the
    // packed record.
    writePascalStr(pascal_text(field), N, stream);
}

}  // namespace

bool uses_ra_database(const AreaRecord* area)
{
    return cf.bbs_type == BBS_RA && area->ra_area != 0;
}

bool ra_database_takes(const TicFile* tic)
{
    // Judges the full name, while the append stores the TIC's file_name field.
    if (fits_dos_name_field(tic->full_file_name))
        return true;
    log_print(("File " + tic->full_file_name +
               " has a name longer than 12 characters: not entered in the RA file database")
                  .c_str(),
              LOG_FILE);
    return false;
}

void writePascalStr(std::string_view text, std::size_t field_size, FILE* stream)
{
    // In a 12-character field "README.TXT" becomes the byte 10, ten characters and two zero bytes:
    // 13 bytes, whatever the text's length.
    std::size_t n = text.size() < field_size ? text.size() : field_size;
    fputc(static_cast<int>(n & 0xFF), stream);
    fwrite(text.data(), 1, n, stream);
    for (std::size_t i = n; i < field_size; ++i)
        fputc(0, stream);
}

void putl(uint32_t value, FILE* stream)
{
    // 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        fputc(static_cast<int>(value >> shift & 0xFF), stream);
}

void putw16(uint16_t value, FILE* stream)
{
    fputc(value & 0xFF, stream);
    fputc(value >> 8 & 0xFF, stream);
}

void writeFilesHdr(FILE* stream, const RaFileHeader* hdr)
{
    write_field(hdr->name, stream);
    putl(hdr->size, stream);
    putl(hdr->crc32, stream);
    write_field(hdr->uploader, stream);
    putl(hdr->upload_date, stream);
    putl(hdr->file_date, stream);
    putl(hdr->last_download, stream);
    putw16(hdr->times_downloaded, stream);
    fputc(hdr->attributes, stream);
    write_field(hdr->password, stream);
    for (const PascalStr<15>& keyword : hdr->keywords)
        write_field(keyword, stream);
    putw16(hdr->cost, stream);
    putl(hdr->desc_offset, stream);
    write_field(hdr->reserved, stream);
}

void writeFilesIdx(FILE* stream, const RaFileIndex* idx)
{
    write_field(idx->name, stream);
    putl(idx->upload_date, stream);
    // The record is packed, so its keys may be misaligned: copy them out, never reference them.
    uint32_t crcs[sizeof idx->keyword_crcs / sizeof(uint32_t)];
    std::memcpy(crcs, idx->keyword_crcs, sizeof crcs);
    for (uint32_t crc : crcs)
        putl(crc, stream);
    putl(idx->desc_offset, stream);
}

void writeFilesTxt(FILE* stream, std::string_view text)
{
    // The zero byte is written for an empty text too, so each description takes at least one byte
    // and has an offset of its own.
    fwrite(text.data(), 1, text.size(), stream);
    fputc(0, stream);
}

RaSizes ra_database_sizes(const AreaRecord* area)
{
    return {dos_file_size(database_path("HDR", area->ra_area)),
            dos_file_size(database_path("IDX", area->ra_area)),
            dos_file_size(database_path("TXT", area->ra_area))};
}

void ra_database_cut(const AreaRecord* area, const RaSizes& sizes)
{
    // With two files entered before the append, HDR goes back to 388 bytes and IDX to 82, two
    // whole records each.
    dos_truncate(database_path("HDR", area->ra_area), sizes.hdr < 0 ? 0 : sizes.hdr);
    dos_truncate(database_path("IDX", area->ra_area), sizes.idx < 0 ? 0 : sizes.idx);
    dos_truncate(database_path("TXT", area->ra_area), sizes.txt < 0 ? 0 : sizes.txt);
}

void appendFilesBaseRA(const TicFile* tic, const AreaRecord* area)
{
    FilePtr hdr_file(dos_fopen(database_path("HDR", area->ra_area), "ab"));
    if (!hdr_file)
        return;
    FilePtr idx_file(dos_fopen(database_path("IDX", area->ra_area), "ab"));
    if (!idx_file)
        return;
    FilePtr txt_file(dos_fopen(database_path("TXT", area->ra_area), "ab"));
    // The position of a stream opened for appending need not be at the end before the first write,
    // so it is moved there for ftell.
    if (!txt_file || fseek(txt_file.get(), 0, SEEK_END) != 0)
        return;
    long desc_offset = ftell(txt_file.get());
    if (desc_offset < 0)
        return;

    DateTime now;
    getDateTime(&now);
    std::string_view name = field_text(tic->file_name);

    // Fields not set below stay zero: no downloads, no cost, and an empty password and keywords.
    RaFileHeader hdr = {};
    set_pascal_str(&hdr.name, name);
    hdr.size = static_cast<uint32_t>(tic->file_size);
    hdr.crc32 = tic->crc;
    set_pascal_str(&hdr.uploader, UPLOADER);
    hdr.upload_date = packDosDateTime(&now);
    hdr.file_date = tic->file_time;
    hdr.last_download = tic->file_time;
    hdr.desc_offset = static_cast<uint32_t>(desc_offset);

    RaFileIndex idx = {};
    set_pascal_str(&idx.name, name);
    idx.upload_date = hdr.upload_date;
    idx.desc_offset = hdr.desc_offset;

    // The offset was taken before anything was written, so the description must be the next text
    // added to TXT.
    writeFilesHdr(hdr_file.get(), &hdr);
    writeFilesIdx(idx_file.get(), &idx);
    writeFilesTxt(txt_file.get(), field_text(tic->file_desc));
}
