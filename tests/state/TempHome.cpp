#include "StateTestHelpers.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Created before main (and so before JUCE first looks at $HOME), removed at exit.
struct TemporaryHomeFolder
{
    TemporaryHomeFolder()
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/sorvanel-state-XXXXXX";
        std::vector<char> buffer (pattern.begin(), pattern.end());
        buffer.push_back (0);

        if (::mkdtemp (buffer.data()) == nullptr)
            std::abort();

        path = buffer.data();
        ::setenv ("HOME", path.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHomeFolder() { juce::File (path).deleteRecursively(); }

    std::string path;
};

TemporaryHomeFolder& folder()
{
    static TemporaryHomeFolder instance;
    return instance;
}

// Forces creation during static initialisation.
const bool created = ! folder().path.empty();
} // namespace

namespace statetest
{
juce::File temporaryHome() { return juce::File (folder().path); }

void clearUserData()
{
    ::setenv ("HOME", folder().path.c_str(), 1);
    temporaryHome().getChildFile (".config").deleteRecursively();
}
} // namespace statetest
