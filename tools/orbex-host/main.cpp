// orbex-host: the host ERP's side of the module contract, nothing more. It
// loads the module by path, hands it the connection text, switches the session
// company when asked, opens the console when asked and releases the module,
// printing what each call did.
// Like the real host it has no Qt application of its own, so the module makes
// its own; only a modeless console needs the host's message loop, and then the
// host plays a Qt Widgets application. On SQLite it also plays the ERP
// database's own functions.
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/dberror.h"
#include "host/neogrid.h"
#include "schema/sqlite_host_functions.h"
#include "tooloutput.h"
#include <QApplication>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: orbex-host --server TEXT [--user NAME] [--company N] [--set-company N]...\n"
    "                  [--console [--modeless]] [--library PATH]\n"
    "\n"
    "  --server TEXT       SERVER NAME: sqlite:FOLDER, postgresql://host:port/db or an Oracle service name\n"
    "  --user NAME         USER NAME of the database session\n"
    "  --company N         DEFAULT COMPANY (left out of the connection text when not given)\n"
    "  --set-company N     call SetEmpresa(N) after connecting (may be repeated)\n"
    "  --console           open the integration console (modal) after connecting\n"
    "  --modeless          open it modeless and keep running until it is closed\n"
    "  --library PATH      the module to load (default: $ORBEX_MODULE, else the installed\n"
    "                      module, or the built one when run from the build tree)\n"
    "  --help, --version   this text, the program's version\n"
    "\n"
    "The database password comes from the environment variable ORBEX_PASSWORD, else\n"
    "from a prompt on the terminal; it is never taken from the command line.\n";

struct Options
{
    std::string modulePath, server, user, company;
    std::vector<std::string> setCompany;
    bool console = false;
    bool modeless = false;
};

[[noreturn]] void usage(const std::string &error)
{
    if (!error.empty())
        std::cerr << "orbex-host: " << ToolOutput::shown(error) << "\n\n";
    std::cerr << kUsage;
    std::exit(2);
}

// The host in the build tree loads the module built beside it; an installed
// one, under whatever prefix, the module installed with it.
std::string defaultModule()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const std::string path(self, size_t(n));
        const std::string dir = path.substr(0, path.rfind('/'));
        if (dir != ORBEX_BUILD_BINDIR)
            return dir + "/" ORBEX_INSTALLED_MODULE;
    }
    return ORBEX_DEFAULT_MODULE;
}

// A company code is 1 to 9 digits: "abc" was read as company 0, and -5
// named its files "-5_KVD_...".
bool isCompanyCode(const std::string &text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    if (const char *env = std::getenv("ORBEX_MODULE"); env && *env)
        o.modulePath = env;
    else
        o.modulePath = defaultModule();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (arg == "--version") {
            std::cout << "orbex-host " ORBEX_VERSION "\n";
            std::exit(0);
        }
        if (arg == "--password" || arg == "-p")
            usage("the password is never taken from the command line: set ORBEX_PASSWORD or answer the prompt");
        auto next = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--server")
            o.server = next();
        else if (arg == "--user")
            o.user = next();
        else if (arg == "--company") {
            o.company = next();
            if (!isCompanyCode(o.company))
                usage("--company takes a company code of digits only, not '" + o.company + "'");
        } else if (arg == "--set-company") {
            o.setCompany.push_back(next());
            if (!isCompanyCode(o.setCompany.back()))
                usage("--set-company takes a company code of digits only, not '" + o.setCompany.back() + "'");
        } else if (arg == "--library")
            o.modulePath = next();
        else if (arg == "--console" && !hasValue)
            o.console = true;
        else if (arg == "--modeless" && !hasValue)
            o.modeless = true;
        else
            usage("unknown option " + arg);
    }
    if (o.server.empty())
        usage("--server is required");
    if (o.modeless && !o.console)
        usage("--modeless goes with --console");
    return o;
}

std::string readPassword(const std::string &user)
{
    if (const char *env = std::getenv("ORBEX_PASSWORD"))
        return env;
    if (!isatty(STDIN_FILENO))
        return {};
    std::cerr << "Password for " << (user.empty() ? "the database" : user) << ": " << std::flush;
    termios saved{};
    const bool restore = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (restore)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
    return password;
}

// Values as they may be shown: no control character starts a line of its own.
std::string shown(const std::string &value)
{
    return ToolOutput::shown(value);
}

void wipe(std::string &s)
{
    for (char &c : s)
        *static_cast<volatile char *>(&c) = '\0';
    s.clear();
}

// Runs one export; prints its error and answers false when it raises.
template <typename F>
bool call(const char *name, F &&f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        std::cerr << name << " failed: " << shown(e.what()) << '\n';
    } catch (...) {
        std::cerr << name << " failed with an unknown error\n";
    }
    return false;
}

// The module's four exports.
struct ModuleExports
{
    DBSyncXEFunc dbSync = nullptr;
    SetEmpresaFunc setEmpresa = nullptr;
    LibExitFunc libExit = nullptr;
    Ex_F_IntegracaoNeoGridUnileverFunc openConsole = nullptr;
};

// Finds the exports the options need; says which are missing.
bool findExports(void *module, const Options &o, ModuleExports &e)
{
    e.dbSync = reinterpret_cast<DBSyncXEFunc>(dlsym(module, "DBSyncXE"));
    e.setEmpresa = reinterpret_cast<SetEmpresaFunc>(dlsym(module, "SetEmpresa"));
    e.libExit = reinterpret_cast<LibExitFunc>(dlsym(module, "LibExit"));
    e.openConsole =
        reinterpret_cast<Ex_F_IntegracaoNeoGridUnileverFunc>(dlsym(module, "Ex_F_IntegracaoNeoGridUnilever"));
    if (e.dbSync && e.setEmpresa && e.libExit && (!o.console || e.openConsole))
        return true;
    std::cerr << "orbex-host: " << shown(o.modulePath) << " does not export DBSyncXE, SetEmpresa, LibExit"
              << (o.console ? " and Ex_F_IntegracaoNeoGridUnilever\n" : "\n");
    return false;
}

// DBSyncXE with the host's connection text; the password is wiped either way.
bool connectModule(const ModuleExports &e, const Options &o, std::string &password)
{
    // The host's connection text: CR LF lines, 8-bit text as given.
    std::string text = "SERVER NAME=" + o.server + "\r\nUSER NAME=" + o.user + "\r\nPASSWORD=" + password + "\r\n";
    if (!o.company.empty())
        text += "DEFAULT COMPANY=" + o.company + "\r\n";
    wipe(password);

    const bool ok = call("DBSyncXE", [&] { e.dbSync(nullptr, nullptr, text.c_str()); });
    wipe(text);
    if (ok)
        std::cout << "DBSyncXE: connected to " << shown(ToolOutput::maskedServer(o.server)) << " as "
                  << (o.user.empty() ? "(no user)" : shown(o.user)) << ", default company "
                  << (o.company.empty() ? "(none)" : shown(o.company)) << '\n';
    return ok;
}

bool setCompanies(const ModuleExports &e, const Options &o)
{
    for (const std::string &company : o.setCompany) {
        const double value = std::strtod(company.c_str(), nullptr);
        if (!call("SetEmpresa", [&] { e.setEmpresa(value); }))
            return false;
        std::cout << "SetEmpresa(" << shown(company) << "): session company set\n";
    }
    return true;
}

// Opens the console; a modeless one runs in the host's message loop until closed.
bool runConsole(const ModuleExports &e, const Options &o, QApplication *app)
{
    if (!call("Ex_F_IntegracaoNeoGridUnilever", [&] { e.openConsole(nullptr, o.modeless ? 0 : 1); }))
        return false;
    if (o.modeless) {
        std::cout << "Ex_F_IntegracaoNeoGridUnilever: console open (modeless); close it to end\n" << std::flush;
        app->exec();   // closing the console hides it, which ends the loop
    } else {
        std::cout << "Ex_F_IntegracaoNeoGridUnilever: console closed\n";
    }
    return true;
}

}   // namespace

int main(int argc, char **argv)
{
    ToolOutput::setUp("orbex-host");
    const Options o = parseOptions(argc, argv);
    std::string password = readPassword(o.user);
    // The ERP's own database functions, which a SQLite database cannot hold:
    // the host process provides them to every connection it or the module opens.
    // SQLite's process-wide settings come first: it takes them only before it starts.
    try {
        SqliteDialect::configureProcess();
    } catch (const std::exception &e) {
        ToolOutput::error(QStringLiteral("cannot start: ") + errorText(e));
        return 1;
    }
    installSqliteHostFunctions();

    // A modeless console lives in the host's message loop: the host is then a
    // widgets application, made before the module loads so that it uses this one.
    std::unique_ptr<QApplication> app;
    if (o.modeless)
        app = std::make_unique<QApplication>(argc, argv);

    void *module = dlopen(o.modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        std::cerr << "orbex-host: cannot load the module: " << shown(dlerror()) << '\n';
    ModuleExports e;
    if (!module || !findExports(module, o, e)) {
        wipe(password);
        return 3;
    }
    std::cout << "Loaded " << shown(o.modulePath) << '\n';

    bool ok = connectModule(e, o, password) && setCompanies(e, o);
    if (ok && o.console)
        ok = runConsole(e, o, app.get());

    if (call("LibExit", [&] { e.libExit(); }))
        std::cout << "LibExit: module released\n";
    else
        ok = false;
    app.reset();   // before the module's code goes away
    dlclose(module);
    return ok ? 0 : 1;
}
