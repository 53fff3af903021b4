// The commands as a user's script sees them: one whole process, from start to
// exit, with its standard output read to the end. Measured in real time, as
// the wait is what a script pays.
//
// BM_CliShardOverhead/<N>: a study of 10,000 draws under the bench's eight
// windows (n = 50, m = 30), run whole and as N shards one after another, and
// N program starts (fftbench --version, which starts as a shard does,
// without a display platform); counters in seconds, and
// overhead_ratio = shards / (whole + N starts), the goal being at most 1.05.
// BM_CliFiguresRepeatedWindows: fftbench figures of a list of 3,000 entries
// naming four windows again and again.
// BM_CliMerge64: fftbench merge of the 64 shard files of that study, the
// whole process.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

// figures of a 3,000-entry list that names four windows over and over: each
// is worked out once, so the run costs about what the four alone do.
void BM_CliFiguresRepeatedWindows(benchmark::State& state)
{
    std::string list;
    for (int i = 0; i < 750; ++i)
        list.append(i > 0 ? "," : "").append("Hamming,kaiser:8.6,hft95,chebyshev:100");
    runCommand(state, {"figures", "--windows", list});
}
BENCHMARK(BM_CliFiguresRepeatedWindows)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::vector<std::string> kStudy{"accuracy", "--noise", "50",     "--freq", "30",
                                      "--draws",  "10000",   "--seed", "1"};

double secondsOf(const std::vector<std::string>& args)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = runProgram(args);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return status == 0 ? elapsed.count() : -1;
}

std::string shardFile(const std::filesystem::path& folder, int index)
{
    return (folder / ("shard-" + std::to_string(index) + ".txt")).string();
}

// Runs shards 1 .. count of the study into folder; their seconds, or -1.
double runShards(int count, const std::filesystem::path& folder)
{
    double total = 0;
    for (int i = 1; i <= count; ++i) {
        std::vector<std::string> args = kStudy;
        for (const std::string& extra :
             {std::string("--shard"), std::to_string(i) + "/" + std::to_string(count),
              std::string("--output"), shardFile(folder, i)})
            args.push_back(extra);
        const double seconds = secondsOf(args);
        if (seconds < 0)
            return -1;
        total += seconds;
    }
    return total;
}

std::filesystem::path scratchFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_CliShardOverhead(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::filesystem::path folder = scratchFolder("fftbench-bench-shards");
    double whole = 0;
    double shards = 0;
    double starts = 0;
    for (auto _ : state) {
        double start = 0;
        for (int i = 0; i < count; ++i)
            start += secondsOf({"--version"});
        const double unsplit = secondsOf(kStudy);
        const double split = runShards(count, folder);
        if (unsplit < 0 || split < 0 || start < 0) {
            state.SkipWithError("the command failed");
            break;
        }
        state.SetIterationTime(split);
        whole += unsplit;
        shards += split;
        starts += start;
    }
    const auto n = double(state.iterations());
    state.counters["whole_s"] = whole / n;
    state.counters["shards_s"] = shards / n;
    state.counters["starts_s"] = starts / n;
    state.counters["overhead_ratio"] = shards / (whole + starts);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CliShardOverhead)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_CliMerge64(benchmark::State& state)
{
    const std::filesystem::path folder = scratchFolder("fftbench-bench-merge");
    if (runShards(64, folder) < 0) {
        state.SkipWithError("a shard failed");
        return;
    }
    std::vector<std::string> args{"merge"};
    for (int i = 1; i <= 64; ++i)
        args.push_back(shardFile(folder, i));
    runCommand(state, args);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CliMerge64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
