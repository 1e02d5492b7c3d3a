#include "assistant/Assistant.h"

bool CAssistant::Load(const wxString&)
{
    return true;
}

void CAssistant::Add(std::unique_ptr<CAssistantCmd> command)
{
    m_commands.push_back(std::move(command));
}
