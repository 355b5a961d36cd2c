/*
 * Relays tool runs through the process's standard streams. The one instance starts a background
 * thread that reads answer lines from standard input into a queue, under a mutex and condition
 * variable that it shares with run. run writes one request line, tagged with a fresh sequence
 * number, to standard output, then waits in 5 ms slices for the answer with that number; between
 * slices it calls whileWaiting. The end of standard input sets inputClosed, so a waiting run fails
 * at once rather than at its deadline.
 */
#include "ToolRelay.h"

#include <cstdio>
#include <iostream>
#include <thread>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace sorvanel_host
{
ToolRelay& ToolRelay::instance()
{
    // Built on the first call, which is also when the reading thread starts.
    static ToolRelay relay;
    return relay;
}

ToolRelay::ToolRelay()
{
    // Blocks on standard input for the life of the process, so it is left to
    // end with it.
    std::thread ([this] { readAnswers(); }).detach();
}

void ToolRelay::readAnswers()
{
    for (std::string line; std::getline (std::cin, line);)
    {
        // Strips a trailing carriage return left by CRLF line endings.
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        const std::lock_guard<std::mutex> lock (mutex);
        answers.push_back (line);
        arrived.notify_all();
    }
    // Set under the lock and announced, so a waiting run wakes up and sees it.
    const std::lock_guard<std::mutex> lock (mutex);
    inputClosed = true;
    arrived.notify_all();
}

// Wine's own export; absent on Windows itself, where nothing relays anyway.
juce::String ToolRelay::toLinuxPath (const juce::String& argument) const
{
    // Only arguments shaped like a drive letter, a colon and a backslash are mapped; everything
    // else goes out as it is.
    if (argument.length() < 3 || argument[1] != ':' || argument[2] != '\\')
        return argument;

    using ToUnix = char* (__cdecl*) (const wchar_t*);
    // Looked up at run time; null where kernel32 has no such export.
    const auto toUnix = reinterpret_cast<ToUnix> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr)
        return argument;

    char* unixPath = toUnix (argument.toWideCharPointer());
    if (unixPath == nullptr)
        return argument;
    const auto result = juce::String::fromUTF8 (unixPath);
    // The returned path is freed from the process heap once it has been copied.
    HeapFree (GetProcessHeap(), 0, unixPath);
    return result;
}

bool ToolRelay::run (const juce::StringArray& command, juce::String& output, juce::String& error,
                     const std::function<void()>& whileWaiting, int timeoutMs)
{
    const auto sequence = nextSequence++;
    juce::String request ("@@tool\t" + juce::String (sequence));
    for (const auto& argument : command)
    {
        // A tab would split the argument into two fields and a line break would end the request
        // early.
        if (argument.containsAnyOf ("\t\r\n"))
        {
            error = "cannot relay an argument with a tab or line break: " + argument.quoted();
            return false;
        }
        request << "\t" << toLinuxPath (argument);
    }

    // On a line of its own, whatever the test printed last.
    std::cout << std::flush;
    std::fflush (stdout);
    std::fputs (("\n" + request + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);

    // The trailing space keeps sequence 7 from matching an answer that begins "17 ".
    const auto prefix = std::to_string (sequence) + " ";
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            // The wait is capped at 5 ms so that whileWaiting keeps running while no answer comes.
            arrived.wait_for (lock, std::chrono::milliseconds (5), [this] { return ! answers.empty() || inputClosed; });

            // Answers to requests that timed out earlier are dropped.
            while (! answers.empty())
            {
                const auto answer = answers.front();
                answers.pop_front();
                if (answer.rfind (prefix, 0) != 0)
                    continue;

                const auto rest = juce::String::fromUTF8 (answer.c_str() + prefix.size());
                // For example, "0 aGk=" after the prefix gives exit code 0 and the decoded output
                // "hi".
                const auto exitCode = rest.upToFirstOccurrenceOf (" ", false, false).getIntValue();
                juce::MemoryOutputStream decoded;
                juce::Base64::convertFromBase64 (decoded, rest.fromFirstOccurrenceOf (" ", false, false));
                output = decoded.toString();
                if (exitCode != 0)
                {
                    error = command.joinIntoString (" ") + " exited with " + juce::String (exitCode) + ": " + output.trim();
                    return false;
                }
                return true;
            }

            // Checked after the queue is drained, so an answer that arrived before input closed is
            // still used.
            if (inputClosed)
            {
                error = "nothing relays " + command[0] + " (run the test through tests/host/run-with-tool-relay.sh)";
                return false;
            }
        }

        // Checked outside the lock, after each wait slice.
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            error = command.joinIntoString (" ") + " got no answer within " + juce::String (timeoutMs) + " ms";
            return false;
        }
        if (whileWaiting)
            whileWaiting();
    }
}
} // namespace sorvanel_host
