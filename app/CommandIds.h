#pragma once
// The program's command ids run from 32745 to 59xxx, but wx takes menu item ids only below
// 0x7fff. Each command keeps its own id everywhere the program names it (resources, tables,
// handlers registered by id); where it becomes a wx menu id it is carried in one of the blocks
// below, which lie above wx's own stock ids and keep every range of ids in one piece (the
// run-time popup 45000-45999 and the reports menu 50000-50999 stay contiguous).

namespace command_ids {

struct Block
{
    int first;    // the program's first id of the block
    int last;     // its last id
    int wxFirst;  // the wx id of the first
};

inline constexpr Block kBlocks[] = {
    {32767, 35999, 6000},   // the program's own commands
    {45000, 45999, 10000},  // the run-time command popup
    {50000, 50999, 11000},  // the reports menu
    {57344, 59999, 12000},  // the framework's commands (file, window, help, view, records)
    {65280, 65535, 15000},  // the open windows listed in the window menu
};

} // namespace command_ids

// The wx id of a command; ids below 0x7fff (and any outside the blocks) are their own.
constexpr int ToWxCommandId(int commandId)
{
    for (const command_ids::Block& block : command_ids::kBlocks)
        if (commandId >= block.first && commandId <= block.last)
            return commandId - block.first + block.wxFirst;
    return commandId;
}

// The command behind a wx id; the inverse of ToWxCommandId.
constexpr int FromWxCommandId(int wxId)
{
    for (const command_ids::Block& block : command_ids::kBlocks)
        if (wxId >= block.wxFirst && wxId <= block.wxFirst + (block.last - block.first))
            return wxId - block.wxFirst + block.first;
    return wxId;
}
