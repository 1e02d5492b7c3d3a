// The chart data file as the viewer reads it: grammar, numbers, encodings, unreadable files.
#include "chartviewer/ChartDataFile.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cstdio>
#include <fstream>

namespace
{
std::vector<wxString> Split(const wxString& line)
{
    std::vector<wxString> fields;
    SplitTokens(fields, line, wxS(";"));
    return fields;
}

using Fields = std::vector<wxString>;

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}
} // namespace

TEST(SplitTokensTest, RunsOfSeparatorsVanishButBlankFieldsStay)
{
    EXPECT_EQ(Split(wxS("A;;B")), (Fields{wxS("A"), wxS("B")}));
    EXPECT_EQ(Split(wxS(";;A;B;;")), (Fields{wxS("A"), wxS("B")}));
    EXPECT_EQ(Split(wxS("1; ;3")), (Fields{wxS("1"), wxS(""), wxS("3")}));
    EXPECT_EQ(Split(wxS(" \tA b \v\f\r;  c")), (Fields{wxS("A b"), wxS("c")}));
    EXPECT_EQ(Split(wxS("   ")), (Fields{wxS("")}));
    EXPECT_TRUE(Split(wxS("")).empty());
    EXPECT_TRUE(Split(wxS(";;;")).empty());
}

TEST(SplitTokensTest, AppendsToWhatTheArrayHolds)
{
    Fields fields{wxS("kept")};
    SplitTokens(fields, wxS("x;y"), wxS(";"));
    EXPECT_EQ(fields, (Fields{wxS("kept"), wxS("x"), wxS("y")}));
}

TEST(ChartTextToNumberTest, ReadsALeadingDecimalNumberOnly)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"42", 42},        {"-3.25", -3.25},  {"+4", 4},          {" 7", 7},
        {"2,5", 2},        {"1.5e2", 150},    {"1.5E-1", 0.15},   {"1e", 1},
        {"3e+", 3},        {".5", 0.5},       {"5.", 5},          {"12abc", 12},
        {"null", 0},       {"", 0},           {"abc", 0},         {"-", 0},
        {".", 0},          {"inf", 0},        {"-INF", 0},        {"nan", 0},
        {"infinity", 0},   {"0x10", 0},       {"1e400", 0},       {"-1e400", 0},
        {"1e-400", 0},     {"1e308", 1e308},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ChartTextToNumber(wxString::FromUTF8(c.text)), c.expected) << c.text;
}

TEST(ChartDataParseTest, HeaderOnlyGivesNoStrips)
{
    const ChartData data = ParseChartData(wxS("Title\nSub title\nJan;Feb;Mar"));
    EXPECT_EQ(data.title, wxS("Title"));
    EXPECT_EQ(data.subtitle, wxS("Sub title"));
    EXPECT_EQ(data.categoryLabels, (Fields{wxS("Jan"), wxS("Feb"), wxS("Mar")}));
    EXPECT_TRUE(data.strips.empty());
}

TEST(ChartDataParseTest, TitleAndSubtitleAreKeptWholeAndMayBeEmpty)
{
    const ChartData data = ParseChartData(wxS("  Title  \r\n\r\n\r\nBlock\r\nS\r\n1\r\n"));
    EXPECT_EQ(data.title, wxS("  Title  "));
    EXPECT_TRUE(data.subtitle.empty());
    EXPECT_TRUE(data.categoryLabels.empty());
    ASSERT_EQ(data.strips.size(), 1u);
    EXPECT_EQ(data.strips[0].title, wxS("Block"));
    EXPECT_EQ(data.strips[0].values, (std::vector<double>{1}));
}

TEST(ChartDataParseTest, ValuesAreListedBySeriesAndKeptByPoint)
{
    // N = 2 and M = 7: P = 3, the seventh field is ignored and its place stays 0.
    const ChartData data = ParseChartData(wxS("T\n\nA;B;C\nBlock\nS1;S2\n1;2;3;4;5;6;7"));
    ASSERT_EQ(data.strips.size(), 1u);
    const ChartStrip& strip = data.strips[0];
    EXPECT_EQ(strip.seriesNames, (Fields{wxS("S1"), wxS("S2")}));
    EXPECT_EQ(strip.values, (std::vector<double>{1, 4, 2, 5, 3, 6, 0}));
}

TEST(ChartDataParseTest, GapsMoveValuesAndBlanksReadAsZero)
{
    const ChartData data = ParseChartData(wxS("T\n\n\nGap\nS1;;S2\n1;;2;3;4\nBlank\nS\n1; ;null;2,5;1e1"));
    ASSERT_EQ(data.strips.size(), 2u);
    EXPECT_EQ(data.strips[0].seriesNames.size(), 2u);
    EXPECT_EQ(data.strips[0].values, (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(data.strips[1].values, (std::vector<double>{1, 0, 0, 2, 10}));
}

TEST(ChartDataParseTest, AnEmptyLineEndsTheBlocks)
{
    const ChartData data = ParseChartData(wxS("T\n\n\nFirst\nS\n1\n\nSecond\nS\n2\n"));
    ASSERT_EQ(data.strips.size(), 1u);
    EXPECT_EQ(data.strips[0].title, wxS("First"));
}

TEST(ChartDataParseTest, ABlankTitleStillStartsABlock)
{
    const ChartData data = ParseChartData(wxS("T\n\n\n   \nS\n5\n"));
    ASSERT_EQ(data.strips.size(), 1u);
    EXPECT_EQ(data.strips[0].title, wxS("   "));
}

TEST(ChartDataParseTest, BlocksWithoutNamesOrValuesAreDropped)
{
    const ChartData data = ParseChartData(wxS("T\n\n\nNo names\n\n1;2\nNo values\nS\n;;\nKept\nS\n3\nShort"));
    ASSERT_EQ(data.strips.size(), 1u);
    EXPECT_EQ(data.strips[0].title, wxS("Kept"));
}

TEST(ChartDataParseTest, FewerValuesThanSeriesKeepTheBlockWithoutPoints)
{
    const ChartData data = ParseChartData(wxS("T\n\n\nB\nS1;S2;S3\n1;2\n"));
    ASSERT_EQ(data.strips.size(), 1u);
    EXPECT_EQ(data.strips[0].values, (std::vector<double>{0, 0}));
}

TEST(DecodeChartTextTest, Utf8StaysAndWindows1251IsConverted)
{
    const char* utf8 = "Выручка — Ёлка №1";
    EXPECT_EQ(DecodeChartText(utf8), U(utf8));
    EXPECT_EQ(DecodeChartText("\xEF\xBB\xBFTitle"), wxS("Title"));

    // The same text as an older viewer's file holds it.
    const std::string cp1251 = "\xC2\xFB\xF0\xF3\xF7\xEA\xE0 \x97 \xA8\xEB\xEA\xE0 \xB9" "1";
    EXPECT_EQ(DecodeChartText(cp1251), U(utf8));
    EXPECT_EQ(DecodeChartText("\xE0\xFF\xC0\xDF\x98"), U("аяАЯ\xEF\xBF\xBD"));
}

class ChartDataFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_path = wxFileName::CreateTempFileName(wxS("kelvane")); }
    void TearDown() override { wxRemoveFile(m_path); }

    void Write(const std::string& bytes)
    {
        std::ofstream(m_path.fn_str(), std::ios::binary) << bytes;
    }

    wxString m_path;
};

TEST_F(ChartDataFileTest, ReadsAWindows1251File)
{
    Write("\xC2\xFB\xF0\xF3\xF7\xEA\xE0\r\n\r\n\xDF\xED\xE2;\xD4\xE5\xE2\r\n\xD3\xF1\xEB\xF3\xE3\xE8\r\n"
          "\xD1\xF2\xF0\xE8\xE6\xEA\xE8\r\n10;20\r\n");
    ChartData data;
    wxString error;
    ASSERT_TRUE(ReadChartDataFile(m_path, data, error)) << error;
    EXPECT_EQ(data.title, U("Выручка"));
    EXPECT_EQ(data.categoryLabels, (Fields{U("Янв"), U("Фев")}));
    ASSERT_EQ(data.strips.size(), 1u);
    EXPECT_EQ(data.strips[0].title, U("Услуги"));
    EXPECT_EQ(data.strips[0].seriesNames, (Fields{U("Стрижки")}));
    EXPECT_EQ(data.strips[0].values, (std::vector<double>{10, 20}));
}

TEST_F(ChartDataFileTest, ReadsTheExampleFile)
{
    const wxString example = wxString::FromUTF8(std::getenv("VELMORA_SOURCE_DIR")) +
                             wxS("/tests/chartviewer/data/salon_revenue.txt");
    ChartData data;
    wxString error;
    ASSERT_TRUE(ReadChartDataFile(example, data, error)) << error;
    EXPECT_EQ(data.title, U("Выручка салона по месяцам"));
    EXPECT_EQ(data.categoryLabels.size(), 6u);
    ASSERT_EQ(data.strips.size(), 2u);
    EXPECT_EQ(data.strips[0].seriesNames.size(), 3u);
    EXPECT_EQ(data.strips[0].values.size(), 18u);
    EXPECT_DOUBLE_EQ(data.strips[0].values[1], 30);
}

TEST_F(ChartDataFileTest, AFileThatCannotBeReadLeavesTheDataAndSaysWhy)
{
    wxRemoveFile(m_path);
    ChartData data;
    data.title = wxS("before");
    wxString error;
    EXPECT_FALSE(ReadChartDataFile(m_path, data, error));
    EXPECT_EQ(data.title, wxS("before"));
    EXPECT_NE(error.find(m_path), wxString::npos) << error;
    EXPECT_TRUE(error.StartsWith(U("Не удаётся открыть файл данных диаграммы"))) << error;
    EXPECT_TRUE(error.EndsWith(U("Такого файла нет."))) << error;

    error.clear();
    EXPECT_FALSE(ReadChartDataFile(wxFileName::GetTempDir(), data, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ChartDataFileTest, AFileThatIsNoChartDataIsRefusedByName)
{
    // An empty file and a binary one (a picture, say) are not read as a chart with their bytes
    // for a title; a text file with the three header lines only is a chart without strips.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"GIF89a\x01\0\x01\0", false},
        {"Title\nSubtitle\nA;B\n", true},
        {"\xC2\xFB\xF0\xF3\xF7\xEA\xE0\r\n\f\n", true},
    };
    for (const auto& [bytes, accepted] : cases)
    {
        EXPECT_EQ(IsChartDataText(bytes), accepted) << bytes;
        Write(bytes);
        ChartData data;
        data.title = wxS("before");
        wxString error;
        EXPECT_EQ(ReadChartDataFile(m_path, data, error), accepted) << bytes;
        if (!accepted)
        {
            EXPECT_EQ(data.title, wxS("before"));
            EXPECT_NE(error.find(m_path), wxString::npos) << error;
            EXPECT_TRUE(error.Contains(U("не является файлом данных диаграммы"))) << error;
        }
    }
}
