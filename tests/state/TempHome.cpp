#include "StateTestHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
namespace
{
// Windows has no $HOME to point elsewhere: the application-data folder is the
// user's own, so the tests write it only in a profile of their own (the
// private Wine prefix of tests/wine/run-in-wine.sh says so). The maker's
// folder in it is cleared before the tests and after.
juce::File makerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KelbrinAudio");
}

struct PrivateProfile
{
    PrivateProfile()
    {
        const char* isPrivate = std::getenv ("SORVANEL_PRIVATE_APPDATA");
        if (isPrivate == nullptr || std::string (isPrivate) != "1")
        {
            std::fputs ("These tests write and delete presets in the application-data folder: run them in a "
                        "profile of their own with SORVANEL_PRIVATE_APPDATA=1\n",
                        stderr);
            std::abort();
        }
        makerFolder().deleteRecursively();
    }

    ~PrivateProfile() { makerFolder().deleteRecursively(); }
};

const PrivateProfile& profile()
{
    static PrivateProfile instance;
    return instance;
}

const bool checked = (profile(), true);
} // namespace

namespace statetest
{
juce::File temporaryHome() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

void clearUserData() { makerFolder().deleteRecursively(); }
} // namespace statetest

#else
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
#endif
