// Checking the reply files and report templates.
#include "check_texts.h"

#include <string_view>

#include "check_paths.h"
#include "core/config.h"
#include "system/fixed_field.h"

namespace {

// Each configured file name goes from its fixed-size field in `cf` through one helper, which adds
// at most one warning: that the name is unset, or the problem that readable_file_problem finds.
// `cf` must be loaded before check_text_files runs.
void check_text_file(const std::string& subject, std::string_view path,
                     std::vector<std::string>& warnings)
{
    if (path.empty()) {
        warnings.push_back(subject + " is not set: name the text file");
        return;
    }
    if (auto problem = readable_file_problem(std::string(path)))
        warnings.push_back(path_warning(subject, std::string(path), *problem));
}

}  // namespace

void check_text_files(std::vector<std::string>& warnings)
{
    check_text_file("config.unknown_reply_file", field_text(cf.unknown_reply_file), warnings);
    check_text_file("config.password_reply_file", field_text(cf.password_reply_file), warnings);
    check_text_file("config.help_reply_file", field_text(cf.help_reply_file), warnings);
    for (int i = 0; i < 10; ++i) {
        const ReportDef& report = cf.reports[i];
        // A disabled report may lack a template without a warning. The number shown is the array
        // index, 0 to 9.
        if (report.enabled)
            check_text_file("report " + std::to_string(i) + " template",
                            field_text(report.template_path), warnings);
    }
}
