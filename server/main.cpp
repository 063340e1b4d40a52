// giftrelay-server: the shared record table. Reads its options, opens the table, starts the
// verifying workers and serves the API and the web site until SIGINT or SIGTERM.
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "game/art_contract.h"
#include "platform/command_line/quoted_field.h"
#include "platform/machine/user_data_folder.h"
#include "server/api.h"
#include "server/connection_threads.h"
#include "server/server_options.h"
#include "server/storage.h"
#include "server/verifier_pool.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "giftrelay-server: %s\n", line.c_str());
  return platform::kExitStartFailure;
}

bool HasPictures(const fs::path& folder) {
  std::error_code ec;
  for (const char* name : kPictureFiles)
    if (!fs::is_regular_file(folder / name, ec)) return false;
  return true;
}

// The built tree's folders when this is the built server, else the installed package's:
// <prefix>/bin/giftrelay-server beside <prefix>/share/....
fs::path Pictures(const fs::path& program) {
  for (const fs::path& folder :
       {fs::path(GR_BUILD_PICTURES), program.parent_path().parent_path() / "share" / "games" / "giftrelay"})
    if (HasPictures(folder)) return folder;
  return {};
}

fs::path Site(const fs::path& program) {
  std::error_code ec;
  for (const fs::path& folder :
       {fs::path(GR_BUILD_SITE), program.parent_path().parent_path() / "share" / "giftrelay-server" / "site"})
    if (fs::is_regular_file(folder / "index.html", ec)) return folder;
  return {};
}

// The listening socket's queue, which the HTTP library leaves at 5 connections: a burst of
// clients would wait for their connection to be retried.
class Listener : public httplib::Server {
 public:
  int Port() const {
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (::getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  void LongerQueue() { ::listen(svr_sock_, 1024); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == server::kWorkerArgument)
    return server::RunVerificationWorker(argc, argv);
  server::ServerOptions options;
  const platform::CommandLine line =
      platform::ReadCommandLine(argc, argv, server::ServerCommandLine(&options));
  if (line.answered) return line.status;

  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  const fs::path pictures = options.pictures.empty() ? Pictures(program) : fs::path(options.pictures);
  if (pictures.empty()) return Fail("the game's pictures are not found (give --pictures DIR)");
  if (!HasPictures(pictures))
    return Fail(platform::QuotedField(pictures.string()) + ": the game's pictures are not all there");
  const fs::path site = options.siteGiven ? fs::path(options.site) : Site(program);
  if (options.siteGiven && !fs::is_directory(site, ec))
    return Fail(platform::QuotedField(site.string()) + ": no such folder for the site");

  std::string database = options.database;
  if (database.empty()) {
    const fs::path data = platform::UserDataFolder().parent_path() / "giftrelay-server";
    if (data == "giftrelay-server") return Fail("no HOME for a data folder; give --db sqlite:PATH");
    if (!platform::MakeDataFolder(data))
      return Fail(platform::QuotedField(data.string()) + ": cannot make the data folder");
    database = "sqlite:" + (data / "records.db").string();
  }
  std::unique_ptr<server::Storage> storage;
  try {
    storage = server::OpenStorage(database);
    storage->Migrate();
  } catch (const server::StorageError& error) { return Fail(error.what()); }

  // The workers' own folder, where a run could write (a replay writes nothing).
  std::string folder = (fs::temp_directory_path(ec) / "giftrelay-server-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return Fail("cannot make a temporary folder for the workers");
  struct RemoveAtEnd {
    std::string folder;
    ~RemoveAtEnd() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removeAtEnd{folder};

  // Ended by a signal taken on a thread of its own; every other thread blocks them. Writes to
  // a client or worker that went away fail, not kill the server.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  server::VerifierSettings verifying;
  verifying.program = program.string();
  verifying.pictures = pictures.string();
  verifying.folder = folder;
  verifying.mostRetraces = options.maxGameRetraces;
  verifying.workers = options.workers > 0
                          ? options.workers
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  verifying.queueLimit = static_cast<size_t>(options.queue);
  verifying.wallTime = std::chrono::milliseconds(std::llround(options.verifySeconds * 1000));
  server::VerifierPool verifier(verifying);

  server::ApiSettings settings;
  settings.allowOrigin = options.allowOrigin;
  settings.trustProxy = options.trustProxy;
  settings.rate = options.rate;
  settings.limits.mostRetraces = options.maxGameRetraces;
  server::Api api{*storage, verifier, settings};

  Listener http;
  // Enough threads that idle keep-alive clients leave room for new ones, grown as they come.
  http.new_task_queue = [] { return new server::ConnectionThreads(16, 1024); };
  // The library's defaults are no limits: a submission is a few kilobytes, a client that stops
  // sending or reading is let go, and answers go out at once rather than ~40 ms later.
  http.set_payload_max_length(64 << 10);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_max_count(100);
  http.set_keep_alive_timeout(5);
  http.set_tcp_nodelay(true);
  server::AddApiRoutes(http, api);
  if (!site.empty() && !http.set_mount_point("/", site.string()))
    return Fail(platform::QuotedField(site.string()) + ": cannot serve the site from there");
  const bool bound = options.listenPort == 0 ? http.bind_to_any_port(options.listenHost) > 0
                                             : http.bind_to_port(options.listenHost, options.listenPort);
  if (!bound)
    return Fail("cannot listen on " + platform::QuotedField(options.listenHost) + " port " +
                std::to_string(options.listenPort));
  http.LongerQueue();
  const std::string host =
      options.listenHost.find(':') != std::string::npos ? "[" + options.listenHost + "]" : options.listenHost;
  std::printf("giftrelay-server: listening on http://%s:%d/ (%s)\n", host.c_str(), http.Port(),
              site.empty() ? "no site: the API only" : "the page and the API");
  std::fflush(stdout);

  std::mutex ended;
  std::condition_variable endedChanged;
  bool served = false;
  std::thread signals([&] {
    int taken = 0;
    sigwait(&ending, &taken);
    http.stop();
    // An idle keep-alive connection holds its thread until its timeout: a server asked to end
    // gives the requests under way a second, then ends without waiting for idle clients. What
    // the table holds is committed already.
    std::unique_lock lock(ended);
    if (!endedChanged.wait_for(lock, std::chrono::seconds(1), [&] { return served; })) {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      std::fflush(nullptr);
      ::_exit(platform::kExitOk);
    }
  });
  http.listen_after_bind();
  {
    std::lock_guard lock(ended);
    served = true;
  }
  endedChanged.notify_all();
  // Stopped otherwise than by a signal: the signal thread is let go too.
  ::kill(::getpid(), SIGTERM);
  signals.join();
  return platform::kExitOk;
}
