#include "platform/db/jet/JetTranslator.h"

namespace db {

Translation TranslateJetSql(const std::string& jetUtf8, const SchemaInfo*)
{
    Translation result;
    result.sql = jetUtf8;
    return result;
}

std::string TranslateJetExpression(const std::string& jetExpr, const ColumnResolver*)
{
    return jetExpr;
}

} // namespace db
