// Area databases read through fendo's loader.
#include "loaded_areas.h"

#include "address_vector.h"
#include "core/area.h"
#include "core/area_file.h"

DatabaseLoad load_area_list(const std::string& path, std::vector<AreaDescription>& areas)
{
    areas.clear();
    AreaRecord* head = nullptr;
    DatabaseLoad load = load_areas_from(path, &head);
    while (AreaRecord* area = head) {
        areas.push_back(
            {static_cast<const AreaFileRecord&>(*area), list_addresses(area->connected)});
        // The link is read before free_area, because the area must not be touched afterwards; head
        // is then the only hold on the areas still to be copied and freed.
        head = area->next;
        free_area(area);
    }
    return load;
}
