// The commands as a user's script sees them: one whole process, from start to
// exit, with its standard output read to the end. Measured in real time, as
// the wait is what a script pays.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program with args, its output thrown away; answers its exit status.
int runProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = FFTBENCH_EXE;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runCommand(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        if (runProgram(args) != 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
}

void BM_CliExportCsv(benchmark::State& state)
{
    runCommand(state,
               {"export", "--window", "Hamming", "--noise", "20", "--freq", "37", "--csv", "-"});
}
BENCHMARK(BM_CliExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliFigures(benchmark::State& state)
{
    runCommand(state, {"figures"});
}
BENCHMARK(BM_CliFigures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
