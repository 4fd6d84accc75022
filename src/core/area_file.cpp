// fendo.are: each area record followed by its connected list.
#include "core/area_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core/area.h"
#include "dosfs/dos_open.h"
#include "dosfs/replacement_file.h"
#include "screen/window_output.h"
#include "system/fixed_field.h"

namespace {

void terminate_strings(AreaFileRecord& r)
{
    terminate_field(r.name);
    terminate_field(r.secondary);
    terminate_field(r.description);
    terminate_field(r.directory);
    terminate_field(r.list_template);
    terminate_field(r.list_name);
}

// Reads the record that begins at `*offset` with its connected list into a new area and moves
// `*offset` behind them. Returns the area; null at the end of the file or when `*load` tells of
// damage found or memory run out.
AreaRecord* read_area(FILE* file, long* offset, DatabaseLoad* load)
{
    auto* area = new (std::nothrow) AreaRecord();
    if (!area) {
        load->status = DatabaseLoad::no_memory;
        return nullptr;
    }
    if (!read_database_record(file, static_cast<AreaFileRecord*>(area), sizeof(AreaFileRecord),
                              *offset, load)) {
        delete area;
        return nullptr;
    }
    terminate_strings(*area);
    AddrlRead list;
    area->connected =
        load_addrl(file, 1, &list, *offset + static_cast<long>(sizeof(AreaFileRecord)));
    if (!area->connected) {
        load->status = DatabaseLoad::no_memory;
    } else if (list.end == AddrlRead::cut) {
        load->status = DatabaseLoad::cut;  // the list belongs to the record
        load->offset = *offset;
    } else if (list.end == AddrlRead::bad_marker) {
        load->status = DatabaseLoad::bad_marker;
        load->offset = list.offset;
        load->marker = list.marker;
    }
    if (load->status != DatabaseLoad::loaded) {
        free_area(area);
        return nullptr;
    }
    *offset = list.next;
    return area;
}

// An area's tag copied, its bytes behind the end zeroed, beside the area: comparing these
// keys byte by byte (unsigned) orders them as their tags, without a visit to each record.
struct TagKey {
    unsigned char tag[sizeof(AreaFileRecord::name)];
    AreaRecord* area;
};

bool tag_before(const TagKey& a, const TagKey& b)
{
    return std::memcmp(a.tag, b.tag, sizeof a.tag) < 0;
}

bool same_tag(const TagKey& a, const TagKey& b)
{
    return std::memcmp(a.tag, b.tag, sizeof a.tag) == 0;
}

// Links the areas read, in file order, into the list sorted by tag and returns its head. The
// tags compare as bytes, a true order: a stable sort followed by dropping all but the first of
// each tag gives the list that insert_area gives area by area, in n log n. The areas dropped
// are released.
AreaRecord* link_by_tag(std::vector<AreaRecord*>& read)
{
    std::vector<TagKey> keys(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        std::string_view tag = field_text(read[i]->name);
        std::memcpy(keys[i].tag, tag.data(), tag.size());
        std::memset(keys[i].tag + tag.size(), 0, sizeof keys[i].tag - tag.size());
        keys[i].area = read[i];
    }
    if (!std::is_sorted(keys.begin(), keys.end(), tag_before))
        std::stable_sort(keys.begin(), keys.end(), tag_before);
    AreaRecord* head = nullptr;
    AreaRecord* tail = nullptr;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        AreaRecord* area = keys[i].area;
        if (i > 0 && same_tag(keys[i - 1], keys[i])) {
            free_area(area);
            continue;
        }
        area->prev = tail;
        area->next = nullptr;
        (tail ? tail->next : head) = area;
        tail = area;
    }
    read.clear();
    return head;
}

}  // namespace

DatabaseLoad load_areas_from(const std::string& path, AreaRecord** head)
{
    *head = nullptr;
    DatabaseLoad load;
    FilePtr file(open_database(path, &load));
    if (!file)
        return load;
    std::vector<AreaRecord*> read;
    try {
        long offset = 0;
        while (AreaRecord* area = read_area(file.get(), &offset, &load)) {
            try {
                read.push_back(area);
            } catch (const std::bad_alloc&) {
                free_area(area);
                throw;
            }
        }
        if (database_usable(load))
            *head = link_by_tag(read);
    } catch (const std::bad_alloc&) {
        load.status = DatabaseLoad::no_memory;
    }
    for (AreaRecord* area : read)
        free_area(area);
    return load;
}

DatabaseLoad load_areas(AreaRecord** head)
{
    return load_areas_from(AREA_FILE, head);
}

int write_areas_to(const AreaRecord* head, const std::string& path)
{
    ReplacementFile out(path, "wb");
    bool ok = out.ok();
    for (const AreaRecord* area = head; ok && area; area = area->next)
        ok = std::fwrite(static_cast<const AreaFileRecord*>(area), sizeof(AreaFileRecord), 1,
                         out.get()) == 1 &&
             save_addrl(area->connected, out.get());
    ok = ok && out.commit();
    if (!ok) {
        int error = errno;
        winPrintf("  Error writing %s, the old file is kept\n", path.c_str());
        errno = error;
    }
    return ok;
}

int write_areas(const AreaRecord* head)
{
    return write_areas_to(head, AREA_FILE);
}

int save_areas_to(AreaRecord* head, const std::string& path)
{
    int ok = write_areas_to(head, path);
    for (AreaRecord* area = head; area;) {
        AreaRecord* next = area->next;
        free_area(area);
        area = next;
    }
    return ok;
}

int save_areas(AreaRecord* head)
{
    return save_areas_to(head, AREA_FILE);
}
