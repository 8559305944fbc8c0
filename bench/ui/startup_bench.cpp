// Start-up of the terminal as staff meet it: from the exec of the run-time folder's `velto` (the
// program scripts/run starts, unchanged) to the first frame that shows the device set-up form in full
// on a terminal not yet enrolled, to the first frame that shows the PIN pad on an enrolled one, and
// to the first frame that shows the till page's opening form on a terminal whose teller stayed signed
// in overnight (her till closed: the morning start); beside the exec of a bare window (startup_bare_window: a QGuiApplication, the same bundled font
// files, a QQuickView of two Texts in them) to its first frame showing them.
//
// Every start is a fresh process. The clock starts just before the spawn; a probe preloaded into the
// child (startup_probe.cpp) notes, on the same monotonic clock, when the loader had done (loaded),
// the QCoreApplication was made (app), the first frame was swapped (first) and the first frame
// showing the named item in full was swapped (shown), then closes the window. The row's time is the
// shown mark; its counters give the medians of each mark from the exec (ms): the split of a start.
// The program's exit is not counted, but the next start waits for it.
//
// All starts run on the offscreen platform with the software scene graph, fontconfig pointed at the
// bundled fonts only (as the UI's tests do), each home in its own temporary folder (HOME and the XDG
// folders, as scripts/run sets them), warm: the set-up form's home had one unmeasured start, the PIN
// pad's home was enrolled by one unmeasured start against the local stand-in of the cloud service
// (velto_devcloud, activation code 12345678, driven as a person would: runner/drive.h), the signed-in
// home enrolled and signed into by the teller's PIN (1234) the same way; the stand-in holds no open
// till (`--no-till`) and stays up for those starts as it does beside scripts/run. The stand-in
// listens where the build's VELTO_CLOUD_BASE_URL points when that is on 127.0.0.1; a build with no
// such address (the release preset's) has the stand-in on a free loopback port, which the probe hands
// to each of those starts as a test host's boot settings do; the bare window gets no address.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

constexpr int kProbeFd = 3;
// Fresh processes a row: their medians are the row's counters.
constexpr int kStarts = 15;
constexpr int kStartTimeoutMs = 120000;

// The temporary folder of the run: the homes, the stand-in's state, the drive script.
fs::path work_dir;

using Environment = std::map<std::string, std::string>;

// The parent's environment with the benchmark's platform settings.
Environment base_environment() {
  Environment env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string pair = *e;
    const auto eq = pair.find('=');
    if (eq != std::string::npos) env[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  env["QT_QPA_PLATFORM"] = "offscreen";
  env["QT_QUICK_BACKEND"] = "software";
  env["FONTCONFIG_FILE"] = VELTO_FONTS_CONF;
  env.erase("LD_PRELOAD");
  env.erase("VELTO_TEST_CLOUD_URL");
  env.erase("VELTO_DRIVE");
  env.erase("VELTO_FIRST_FRAME_PNG");
  return env;
}

// HOME and the XDG folders in `home`, as scripts/run lays them out.
Environment home_environment(const fs::path& home) {
  Environment env = base_environment();
  for (const char* sub : {"config", "data", "cache", "runtime"}) fs::create_directories(home / sub);
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  env["HOME"] = home.string();
  env["XDG_CONFIG_HOME"] = (home / "config").string();
  env["XDG_DATA_HOME"] = (home / "data").string();
  env["XDG_CACHE_HOME"] = (home / "cache").string();
  env["XDG_RUNTIME_DIR"] = (home / "runtime").string();
  return env;
}

// Spawns `program` with `arguments` in `env`; `probe_fd`, when not negative, becomes the child's
// descriptor kProbeFd. The child's pid, or nothing.
std::optional<pid_t> spawn(const std::string& program, const std::vector<std::string>& arguments, const Environment& env,
                           int probe_fd = -1, int stdout_fd = -1) {
  std::vector<std::string> env_texts;
  for (const auto& [key, value] : env) env_texts.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (probe_fd >= 0) posix_spawn_file_actions_adddup2(&actions, probe_fd, kProbeFd);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::fprintf(stderr, "startup_bench: cannot start %s: %s\n", program.c_str(), std::strerror(failed));
    return std::nullopt;
  }
  return pid;
}

// Waits for `pid` to end; its exit code, or -1 when it did not exit by itself.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The marks of one start, in ms from the exec.
struct Start {
  double loaded = 0, app = 0, first = 0, shown = 0;
};

// One probed start of `program` in `env` until the item `item` is shown; nothing when the child
// wrote no marks within the time allowed (it is then killed) or ended with a failure.
// Under `--instructions` every start runs under callgrind, its counts in files beside the homes.
bool count_instructions = false;
int callgrind_runs = 0;

std::optional<Start> probed_start(const std::string& program, Environment env, const std::string& item,
                                  const std::string& callgrind_out = {}, bool by_thread = false) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  env["LD_PRELOAD"] = VELTO_STARTUP_PROBE;
  env["VELTO_STARTUP_PROBE_FD"] = std::to_string(kProbeFd);
  env["VELTO_STARTUP_PROBE_ITEM"] = item;
  const long long t0 = monotonic_ns();
  const auto pid = callgrind_out.empty()
                       ? spawn(program, {}, env, fds[1])
                       : spawn("/usr/bin/valgrind",
                               {"--tool=callgrind", by_thread ? "--separate-threads=yes" : "--separate-threads=no",
                                "--callgrind-out-file=" + callgrind_out, program},
                               env, fds[1]);
  close(fds[1]);
  if (!pid) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  const long long deadline = t0 + kStartTimeoutMs * 1000000LL;
  for (;;) {
    const long long left_ms = (deadline - monotonic_ns()) / 1000000;
    pollfd p{fds[0], POLLIN, 0};
    if (left_ms <= 0 || poll(&p, 1, static_cast<int>(left_ms)) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  std::map<std::string, long long> marks;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) marks[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
    at = end == std::string::npos ? out.size() : end + 1;
  }
  if (!marks.contains("shown")) {
    std::fprintf(stderr, "startup_bench: %s showed no %s within %d s\n", program.c_str(), item.c_str(),
                 kStartTimeoutMs / 1000);
    kill(*pid, SIGKILL);
    wait_for(*pid);
    return std::nullopt;
  }
  if (wait_for(*pid) != 0) {
    std::fprintf(stderr, "startup_bench: %s did not end cleanly after its start\n", program.c_str());
    return std::nullopt;
  }
  const auto ms = [&](const char* name) { return static_cast<double>(marks[name] - t0) / 1e6; };
  return Start{ms("loaded"), ms("app"), ms("first"), ms("shown")};
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report_instructions(benchmark::State& state, const std::string& program, const Environment& env,
                         const std::string& item);

void run_starts(benchmark::State& state, const std::string& program, const Environment& env, const std::string& item) {
  if (count_instructions) {
    report_instructions(state, program, env, item);
    return;
  }
  std::vector<double> loaded, app, first, shown;
  for (auto _ : state) {
    const auto start = probed_start(program, env, item);
    if (!start) {
      state.SkipWithError("the start did not reach its frame");
      return;
    }
    state.SetIterationTime(start->shown / 1000);
    loaded.push_back(start->loaded);
    app.push_back(start->app);
    first.push_back(start->first);
    shown.push_back(start->shown);
  }
  state.counters["loaded_ms"] = median(loaded);
  state.counters["app_ms"] = median(app);
  state.counters["first_frame_ms"] = median(first);
  state.counters["shown_ms"] = median(shown);
}

const std::string kVelto = VELTO_RUNTIME_DIR "/velto";

// The instructions of one start under callgrind, by part: the probe dumps the counts at its marks
// (app, first, shown), each part counted from the mark before (the first from the exec). Two
// starts: one counts every thread (the type loader's thread, which the GUI thread waits for while
// it makes the root, the core's threads), one the GUI thread alone (a dump under
// --separate-threads holds the dumping thread's counts only), whose share a start's time follows
// most closely, as the other threads run beside it.
struct Instructions {
  long long all[3] = {0, 0, 0};
  long long gui[3] = {0, 0, 0};
};

long long callgrind_total(const fs::path& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("totals: ")) return std::atoll(line.c_str() + 8);
  }
  return -1;
}

std::optional<Instructions> counted_start(const std::string& program, const Environment& env, const std::string& item) {
  Instructions counts;
  for (const bool by_thread : {false, true}) {
    const std::string out = (work_dir / ("callgrind-" + std::to_string(++callgrind_runs) + ".out")).string();
    if (!probed_start(program, env, item, out, by_thread)) return std::nullopt;
    for (int part = 0; part < 3; ++part) {
      // "<out>.<part>", or under --separate-threads "<out>.<part>-01": the GUI thread's.
      const long long n = callgrind_total(out + "." + std::to_string(part + 1) + (by_thread ? "-01" : ""));
      if (n < 0) return std::nullopt;
      (by_thread ? counts.gui : counts.all)[part] = n;
    }
  }
  return counts;
}

void report_instructions(benchmark::State& state, const std::string& program, const Environment& env,
                         const std::string& item) {
  for (auto _ : state) {
    const auto counts = counted_start(program, env, item);
    if (!counts) {
      state.SkipWithError("the start under callgrind did not reach its frame");
      return;
    }
    const auto& c = *counts;
    const long long all = c.all[0] + c.all[1] + c.all[2];
    const long long gui = c.gui[0] + c.gui[1] + c.gui[2];
    state.SetIterationTime(1e-9 * static_cast<double>(gui));
    const auto m = [](long long n) { return static_cast<double>(n) / 1e6; };
    state.counters["Ir_M"] = m(all);
    state.counters["Ir_to_app_M"] = m(c.all[0]);
    state.counters["Ir_app_to_first_M"] = m(c.all[1]);
    state.counters["Ir_first_to_shown_M"] = m(c.all[2]);
    state.counters["gui_Ir_M"] = m(gui);
    state.counters["gui_to_app_M"] = m(c.gui[0]);
    state.counters["gui_app_to_first_M"] = m(c.gui[1]);
    state.counters["gui_first_to_shown_M"] = m(c.gui[2]);
  }
}

// Baseline: the bare window of two Texts in the bundled fonts.
void BM_StartBareWindow(benchmark::State& state) {
  run_starts(state, VELTO_BARE_WINDOW, home_environment(work_dir / "bare"), "bare-texts");
}

void BM_StartToSetUpForm(benchmark::State& state) {
  const Environment env = home_environment(work_dir / "unenrolled");
  static const bool warmed = probed_start(kVelto, env, "setup-form").has_value();
  if (!warmed) {
    state.SkipWithError("the first start did not show the set-up form");
    return;
  }
  run_starts(state, kVelto, env, "setup-form");
}

// The port of a loopback base URL ("http://127.0.0.1:8787"), or 0.
int loopback_port(const std::string& url) {
  const std::string prefix = "http://127.0.0.1:";
  if (!url.starts_with(prefix)) return 0;
  return std::atoi(url.c_str() + prefix.size());
}

// A port on 127.0.0.1 that nothing listens on now (the system's pick), or 0.
int free_loopback_port() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

// Where the stand-in listens: the build's own address when it is on 127.0.0.1 (the `run` preset's),
// else a free port, handed to each start through the probe (VELTO_TEST_CLOUD_URL); 0 when none.
struct StandInAddress {
  int port = 0;
  bool handed = false;  // the starts are given the address: the build has none of its own
};

const StandInAddress& stand_in_address() {
  static const StandInAddress address = [] {
    if (const int own = loopback_port(VELTO_CLOUD_BASE_URL); own > 0) return StandInAddress{own, false};
    return StandInAddress{free_loopback_port(), true};
  }();
  return address;
}

bool answers_health(int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const char request[] = "GET /health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    char reply[32] = {};
    if (write(s, request, sizeof request - 1) == static_cast<ssize_t>(sizeof request - 1) && read(s, reply, 12) >= 12)
      ok = std::strncmp(reply, "HTTP/1.", 7) == 0 && std::strncmp(reply + 8, " 200", 4) == 0;
  }
  close(s);
  return ok;
}

// The stand-in of the cloud service, up from the first ask until the program ends.
std::optional<pid_t> stand_in;

bool start_stand_in(int port) {
  if (stand_in) return true;
  if (answers_health(port)) {
    std::fprintf(stderr, "startup_bench: port %d on 127.0.0.1 is taken\n", port);
    return false;
  }
  stand_in = spawn(VELTO_DEVCLOUD, {"--port", std::to_string(port), "--seed", VELTO_DEVCLOUD_SEED, "--state",
                                    (work_dir / "devcloud.db").string(), "--no-till"},
                   base_environment());
  if (!stand_in) return false;
  for (int i = 0; i < 200; ++i) {
    if (answers_health(port)) return true;
    timespec wait{0, 50000000};
    nanosleep(&wait, nullptr);
  }
  std::fprintf(stderr, "startup_bench: the stand-in did not answer on port %d\n", port);
  return false;
}

void stop_stand_in() {
  if (!stand_in) return;
  kill(*stand_in, SIGTERM);
  wait_for(*stand_in);
  stand_in.reset();
}

// Enrols the terminal of `env`'s home with the stand-in's activation code, as a person would; with
// `then`, the drive's further steps.
bool enrol(const Environment& env, const std::string& then = {}) {
  const fs::path script = work_dir / "enrol.drive";
  std::ofstream(script) << "wait setup-form\ntap setup-code\ntype 12345678\ntap setup-activate\nwait pin-pad\n" << then;
  Environment driven = env;
  if (driven.contains("VELTO_TEST_CLOUD_URL")) driven["LD_PRELOAD"] = VELTO_STARTUP_PROBE;  // the address alone
  driven["VELTO_DRIVE"] = script.string();
  driven["VELTO_DRIVE_WAIT_MS"] = "60000";
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const auto pid = spawn(kVelto, {}, driven, -1, devnull);
  if (devnull >= 0) close(devnull);
  return pid && wait_for(*pid) == 0;
}

// Starts to `item` on the home `name`, enrolled once against the stand-in (and with `then`, driven
// further the same way) before the first of them.
void enrolled_starts(benchmark::State& state, const std::string& name, const std::string& then, const std::string& item) {
  const StandInAddress& address = stand_in_address();
  const int port = address.port;
  if (port <= 0) {
    state.SkipWithError("no port on 127.0.0.1 for the stand-in");
    return;
  }
  Environment env = home_environment(work_dir / name);
  if (address.handed) env["VELTO_TEST_CLOUD_URL"] = "http://127.0.0.1:" + std::to_string(port);
  static std::map<std::string, bool> ready;
  if (!ready.contains(name)) {
    ready[name] = start_stand_in(port) && enrol(env, then) && probed_start(kVelto, env, item).has_value();
  }
  if (!ready[name]) {
    state.SkipWithError("the terminal could not be made ready with the stand-in");
    return;
  }
  run_starts(state, kVelto, env, item);
}

void BM_StartToPinPad(benchmark::State& state) { enrolled_starts(state, "enrolled", {}, "pin-pad"); }

// The morning start: the teller signed in the evening before (her PIN on the enrolled terminal),
// the till not open, so her shell starts on the till page with its opening form.
void BM_StartToSignedInShell(benchmark::State& state) {
  enrolled_starts(state, "signed-in",
                  "tap pin-key-1\ntap pin-key-2\ntap pin-key-3\ntap pin-key-4\ntap teller-sign-in\nwait open-till-button\n",
                  "open-till-button");
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/velto-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("startup_bench: mkdtemp");
    return 1;
  }
  work_dir = pattern;
  // --instructions: each row one start under callgrind (the time shown is the GUI thread's
  // instructions, in ns; the counters: every thread's, and the GUI thread's by part, in millions).
  // --keep: the folder stays (its name on standard error), callgrind's files in it, to read where a
  // start's instructions go (callgrind_annotate callgrind-<n>.out.<part>-01: the GUI thread's).
  bool keep = false;
  for (int i = 1; i < argc;) {
    bool* flag = std::strcmp(argv[i], "--instructions") == 0 ? &count_instructions
                 : std::strcmp(argv[i], "--keep") == 0       ? &keep
                                                             : nullptr;
    if (flag == nullptr) {
      ++i;
      continue;
    }
    *flag = true;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  for (const auto& [name, run] : {std::pair{"BM_StartBareWindow", &BM_StartBareWindow},
                                  std::pair{"BM_StartToSetUpForm", &BM_StartToSetUpForm},
                                  std::pair{"BM_StartToPinPad", &BM_StartToPinPad},
                                  std::pair{"BM_StartToSignedInShell", &BM_StartToSignedInShell}}) {
    benchmark::RegisterBenchmark(name, run)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(count_instructions ? 1 : kStarts);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stop_stand_in();
  if (keep) {
    std::fprintf(stderr, "startup_bench: the run's files are in %s\n", work_dir.c_str());
    return 0;
  }
  std::error_code ignored;
  fs::remove_all(work_dir, ignored);
  return 0;
}
