#include "benchmarks/BenchmarkSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/AppDatabase.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "benchmarks/FiveYearFile.h"
#include "database/tools/DatabaseText.h"
#include "reports/ReportPage.h"
#include "platform/db/Database.h"

extern char** environ;

namespace bench {

namespace {

std::vector<std::string>& Files()
{
    static std::vector<std::string> files;
    return files;
}

std::map<std::string, ChildJob>& Jobs()
{
    static std::map<std::string, ChildJob> jobs;
    return jobs;
}

const char* const kChildOption = "--child=";

} // namespace

BenchDatabase::BenchDatabase(const char* prefix) : m_prefix(prefix)
{
}

BenchDatabase::~BenchDatabase()
{
    if (m_globals & kPageFolder)
        SetReportPageFolder(wxString());
    if (m_globals & kTempFiles)
        SetAppTempFiles(nullptr);
    if (m_globals & kTexts)
        GetLocalizer().Close();
    if (m_globals & kConstants)
        SetAppConstants(nullptr);
    if (m_installed)
        SetAppDatabase(nullptr);
    m_constants.reset();
    m_database.reset();
    if (!m_folder.empty())
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
}

void BenchDatabase::MakeFolder()
{
    m_folder = wxFileName::CreateTempFileName(m_prefix);
    wxRemoveFile(m_folder);
    wxMkdir(m_folder);
}

db::Database& BenchDatabase::Create(const wxString& fileName)
{
    MakeFolder();
    m_path = m_folder + "/" + fileName;
    m_database = db::Database::Create(m_path, "bench-password");
    return *m_database;
}

db::Database& BenchDatabase::CopyDemonstration(const wxString& fileName)
{
    MakeFolder();
    m_path = m_folder + "/" + fileName;
    wxCopyFile(ShippedDatabase(), m_path);
    m_database = db::Database::Open(m_path, GetDatabasePassword());
    return *m_database;
}

db::Database& BenchDatabase::Open(const wxString& path, const wxString& password)
{
    MakeFolder();
    m_path = path;
    m_database = db::Database::Open(m_path, password);
    return *m_database;
}

void BenchDatabase::Install(unsigned globals)
{
    m_installed = true;
    m_globals = globals;
    SetAppDatabase(m_database.get());
    if (globals & kConstants)
    {
        m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
        m_constants->LoadConstants();
        SetAppConstants(m_constants.get());
    }
    if (globals & kTempFiles)
        SetAppTempFiles(&m_tempFiles);
    if (globals & kPageFolder)
        SetReportPageFolder(m_folder);
    if (globals & kTexts)
        GetLocalizer().Open();
}

std::string ScratchFile(const std::string& prefix)
{
    const std::string file = wxFileName::CreateTempFileName(wxString::FromUTF8(prefix)).utf8_string();
    wxRemoveFile(wxString::FromUTF8(file));
    Files().push_back(file);
    return file;
}

void FlushToDisk(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0)
        return;
    fsync(file);
    close(file);
}

void RemoveScratchFiles()
{
    for (const std::string& file : Files())
        for (const std::string& path : {file, file + "-journal", file + ".users"})
            if (wxFileName::FileExists(wxString::FromUTF8(path)))
                wxRemoveFile(wxString::FromUTF8(path));
    Files().clear();
}

void RegisterChildJob(const std::string& name, ChildJob job)
{
    Jobs()[name] = std::move(job);
}

Measured RunInFreshProcess(const std::string& name, const std::vector<std::string>& arguments)
{
    Measured measured;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return measured;
    std::vector<std::string> words{"/proc/self/exe", kChildOption + name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "the job %s failed: %s %d\n", name.c_str(), WIFSIGNALED(status) ? "signal" : "exit status",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        return measured;
    }
    int consumed = 0;
    measured.ok = std::sscanf(output.c_str(), "%lf %lf %lf%n", &measured.seconds, &measured.peakMb, &measured.extra,
                              &consumed) == 3;
    char figure[64];
    double value = 0;
    for (int more = 0; measured.ok && std::sscanf(output.c_str() + consumed, " %63[^= \n]=%lf%n", figure, &value, &more) == 2;
         consumed += more)
        measured.figures[figure] = value;
    return measured;
}

bool RunChildJobIfAsked(int argc, char** argv)
{
    if (argc < 2 || std::strncmp(argv[1], kChildOption, std::strlen(kChildOption)) != 0)
        return false;
    auto job = Jobs().find(argv[1] + std::strlen(kChildOption));
    Measured measured;
    if (job != Jobs().end())
        measured = job->second(std::vector<std::string>(argv + 2, argv + argc));
    if (!measured.ok)
        std::exit(1);
    std::printf("%.9f %.3f %.9f", measured.seconds, measured.peakMb, measured.extra);
    for (const auto& [name, value] : measured.figures)
        std::printf(" %s=%.9f", name.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The high-water mark of this process's own memory (ru_maxrss would carry the parent's over
// the exec that started it).
double PeakResidentMb()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

std::string ReadSourceFile(const char* relative)
{
    FILE* file = std::fopen((std::string(VELMORA_SOURCE_DIR) + "/" + relative).c_str(), "rb");
    std::string text;
    if (!file)
        return text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

void ExecuteSchemaFiles(db::Database& database, std::initializer_list<const char*> schemaFiles)
{
    for (const char* schema : schemaFiles)
        for (const std::string& statement :
             dbtext::SplitStatements(ReadSourceFile((std::string("database/schema/") + schema).c_str())))
            database.Execute(wxString::FromUTF8(statement));
}

void CreateQueryDefs(db::Database& database, std::initializer_list<const char*> queryNames)
{
    for (const char* query : queryNames)
        database.CreateQueryDef(
            query, wxString::FromUTF8(dbtext::SplitStatements(
                                          ReadSourceFile((std::string("database/queries/") + query + ".sql").c_str()))
                                          .at(0)));
}

} // namespace bench
