// The fuzzer's seeds, made from the tests: every Jet statement written in the given test sources
// (ordinary and raw string literals that begin like one) becomes an input that runs it, and each
// SELECT one that also opens it as a recordset and moves, reads, finds and edits in it.
//
//   db_fuzz_corpus <output folder> <test source>…

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Literals(const std::string& source)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < source.size(); ++i)
    {
        if (source.compare(i, 3, "R\"(") == 0)
        {
            const size_t end = source.find(")\"", i + 3);
            if (end == std::string::npos)
                break;
            found.push_back(source.substr(i + 3, end - i - 3));
            i = end + 1;
        }
        else if (source[i] == '"')
        {
            std::string text;
            size_t k = i + 1;
            for (; k < source.size() && source[k] != '"' && source[k] != '\n'; ++k)
            {
                if (source[k] == '\\' && k + 1 < source.size())
                {
                    const char next = source[++k];
                    text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
                    continue;
                }
                text += source[k];
            }
            found.push_back(text);
            i = k;
        }
        else if (source[i] == '\'' && i + 2 < source.size())
            i += source[i + 1] == '\\' ? 3 : 2; // a character literal: '"' opens no string
    }
    return found;
}

std::string FirstWord(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '('))
        ++i;
    std::string word;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    return word;
}

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: db_fuzz_corpus <output folder> <test source>...\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::set<std::string> statements;
    for (int a = 2; a < argc; ++a)
    {
        std::ifstream in(argv[a], std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        for (const std::string& literal : Literals(buffer.str()))
        {
            const std::string word = FirstWord(literal);
            if (word == "SELECT" || word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "CREATE" ||
                word == "ALTER" || word == "DROP")
                statements.insert(OneLine(literal));
        }
    }
    int written = 0;
    for (const std::string& sql : statements)
    {
        std::string input = "X " + sql + "\nT " + sql + "\n";
        if (FirstWord(sql) == "SELECT")
            input += "00D " + sql + "\n0G\n0L\n0G\n0P\n0b\n0F\n0B\n0?[ID] = 1\n0R\n01S " + sql +
                     "\n1N\n1G\n0eID=1\n0u\n0d\n0N\n0G\n";
        std::ofstream out(folder + "/seed-" + std::to_string(++written), std::ios::binary);
        out << input;
    }
    std::printf("%d seeds\n", written);
    return 0;
}
