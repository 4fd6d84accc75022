#include "manager/manage.h"

#include <string>
#include <string_view>

#include "log/log.h"
#include "manager/answers.h"
#include "manager/area_commands.h"
#include "manager/pause_commands.h"
#include "manager/reply.h"
#include "manager/resend.h"
#include "netmail/msg_write.h"
#include "screen/window_output.h"
#include "system/char_case.h"
#include "system/shown_text.h"

namespace {

// The first blank-separated word of `line` in upper case ("" when the line holds none).
std::string command_word(std::string_view line)
{
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return "";
    std::size_t end = line.find(' ', start);
    return upper_text(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// What follows the first blank-separated word of `line`.
std::string_view after_first_word(std::string_view line)
{
    std::size_t start = line.find_first_not_of(' ');
    std::size_t end = start == std::string_view::npos ? line.npos : line.find(' ', start);
    return end == std::string_view::npos ? std::string_view() : line.substr(end);
}

bool letter_or_digit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A word that asks for nothing: empty, a kludge line, or a line-end or blank character.
bool ignored_word(const std::string& word)
{
    return word.empty() || word[0] == '\x01' || word[0] == ' ' || word[0] == '\n' ||
           word[0] == '\r' || word[0] == '\x8d';
}

// Reports `word` (cut to MGR_WORD_MAX characters) as an unknown command.
void unknown_command(Msg* reply, std::string word)
{
    if (word.size() > MGR_WORD_MAX)
        word.resize(MGR_WORD_MAX);
    winPrintf("    %s is an unknown command\n", shown_text(word).c_str());
    std::string text = word + " : Unknown command line option!";
    log_print(text.c_str(), LOG_ALWAYS);
    msg_new_line(reply, (text + "\r").c_str());
}

}  // namespace

int manage(const Msg* request, Msg* reply, const Address* sender, const Address* ours,
           NodeRecord* node)
{
    int done = 1;
    bool help_sent = false;  // one help message however often it is asked for
    int resends = 0;
    for (const MsgLine* line = request->lines; line; line = line->next) {
        std::string word = command_word(line->text);
        const char* rest = word.empty() ? "" : word.c_str() + 1;
        // A tear line ends the commands however long its first word is.
        if (word.starts_with("---"))
            break;
        if (word.size() > MGR_WORD_MAX)
            unknown_command(reply, word);
        else if (!word.empty() && letter_or_digit(word[0]))
            mgr_add_area(word.c_str(), reply, sender, node);
        else if (word.starts_with('+'))
            mgr_add_area(rest, reply, sender, node);
        else if (word.starts_with('-'))
            msg_rem_area(rest, reply, sender);
        else if (word.starts_with('^'))
            mgr_del_area(rest, reply, node);
        else if (word == "%LIST")
            mgr_list(reply, sender, node);
        else if (word == "%UNLINKED")
            mgr_unlinked(reply, sender, node);
        else if (word == "%QUERY")
            mgr_query(reply, sender, node);
        else if (word == "%RESEND")
            done = mgr_resend(after_first_word(line->text), ++resends, reply, node) && done;
        else if (word == "%PAUSE")
            mgr_set_paused(reply, node, true);
        else if (word == "%RESUME")
            mgr_set_paused(reply, node, false);
        else if (word == "%HELP") {
            if (!help_sent)
                done = mgr_help(request, sender, ours, node) && done;
            help_sent = true;
        } else if (!ignored_word(word))
            unknown_command(reply, word);
    }
    return done;
}
