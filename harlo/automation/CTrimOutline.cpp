/*
 * Builds a tree of shells, faces and trims from a flat list of tokens and then changes it along
 * with a queue of edits. A caller parses first, gets a shell from Find, passes it to the edit
 * methods and finally drains the queue with TakeEdits. Parse replaces the shells but leaves the
 * queue alone, and shell pointers obtained earlier are invalid after it.
 */
#include "automation/CTrimOutline.h"

namespace {

/// Reads the tokens in order; any read past the end or a count that is no number fails it.
class Reader {
public:
    explicit Reader(const QStringList& tokens) : m_tokens(tokens) {}
    bool Text(QString* out)
    {
        if (m_at >= m_tokens.size())
            return false;
        *out = m_tokens[m_at++];
        return true;
    }
    /// A count or flag: a number from 0 that cannot need more tokens than are left.
    bool Count(int* out)
    {
        QString text;
        bool ok = false;
        if (!Text(&text))
            return false;
        *out = text.toInt(&ok);
        // The bound stops a damaged count before it drives a loop: with three tokens left after
        // it, "3" passes and "4" fails. A flag of 1 needs at least one token after it, which holds
        // for every flag read here.
        return ok && *out >= 0 && *out <= m_tokens.size() - m_at;
    }
    bool Texts(QStringList* out)
    {
        int n = 0;
        if (!Count(&n))
            return false;
        for (int i = 0; i < n; ++i) {
            QString text;
            if (!Text(&text))
                return false;
            *out << text;
        }
        return true;
    }
    bool AtEnd() const { return m_at == m_tokens.size(); }

private:
    // Held by reference, so the token list must outlive the reader.
    const QStringList& m_tokens;
    qsizetype m_at = 0;
};

// A face is "0" when absent. Otherwise it is "1", the cavity, the number of trims and, for each
// trim, the user flag and two counted lists: "1", "C", "1", "0", "1", "L", "0" is one trim with
// layer L and no damping.
bool ReadFace(Reader& in, CTrimOutline::Face* face)
{
    int present = 0;
    if (!in.Count(&present) || present > 1)
        return false;
    face->present = present == 1;
    if (!face->present)
        return true;
    int trims = 0;
    if (!in.Text(&face->cavity) || !in.Count(&trims))
        return false;
    for (int t = 0; t < trims; ++t) {
        auto trim = std::make_shared<CTrimOutline::Trim>();
        int userDefined = 0;
        if (!in.Count(&userDefined) || userDefined > 1 || !in.Texts(&trim->layers) || !in.Texts(&trim->damping))
            return false;
        trim->index = t;
        trim->userDefined = userDefined == 1;
        face->trims.push_back(std::move(trim));
    }
    return true;
}

} // namespace

bool CTrimOutline::Parse(const QStringList& tokens)
{
    // Both are cleared together because the map points into the shells.
    m_shells.clear();
    m_byName.clear();
    Reader in(tokens);
    bool ok = true;
    while (ok && !in.AtEnd()) {
        auto shell = std::make_unique<Shell>();
        int isSet = 0;
        ok = in.Text(&shell->name) && in.Count(&isSet) && isSet <= 1;
        if (ok && isSet == 1)
            ok = in.Texts(&shell->leaks) && in.Texts(&shell->damping) && ReadFace(in, &shell->faces[0])
                && ReadFace(in, &shell->faces[1]);
        if (!ok)
            break;
        // The first shell of a name wins, and one that is no trim set is entered as null, so a
        // later trim set of that name stays hidden from Find. The pointer remains good after the
        // move below, since only the owning pointer moves.
        if (!m_byName.contains(shell->name))
            m_byName.insert(shell->name, isSet == 1 ? shell.get() : nullptr);
        m_shells.push_back(std::move(shell));
    }
    // One bad token discards the shells read before it too.
    if (!ok) {
        m_shells.clear();
        m_byName.clear();
    }
    return ok;
}

CTrimOutline::Shell* CTrimOutline::Find(const QString& name) const
{
    return m_byName.value(name, nullptr);
}

void CTrimOutline::Queue(const QString& shell, int kind, int face, int trim, int index, bool flag)
{
    m_editShells << shell;
    // Each edit adds one name and five numbers, so name n belongs to the numbers from 5n on.
    // Deleting leak 2 adds 2, 0, 0, 2, 0.
    m_edits << kind << face << trim << index << (flag ? 1 : 0);
}

void CTrimOutline::DeleteAllLeaks(Shell& shell)
{
    shell.leaks.clear();
    Queue(shell.name, kDeleteAllLeaks, 0, 0, 0, false);
}

void CTrimOutline::DeleteLeak(Shell& shell, int i)
{
    shell.leaks.removeAt(i);
    // The index is the position at the time of this edit. Later leaks move down by one, so
    // deleting the first two means index 0 twice.
    Queue(shell.name, kDeleteLeak, 0, 0, i, false);
}

void CTrimOutline::DeleteShellDamping(Shell& shell, int i)
{
    shell.damping.removeAt(i);
    Queue(shell.name, kDeleteShellDamping, 0, 0, i, false);
}

void CTrimOutline::SetShellModified(const Shell& shell, int face, bool flag)
{
    // The outline holds no modified state, so this edit is only queued.
    Queue(shell.name, kSetShellModified, face, 0, 0, flag);
}

void CTrimOutline::SetFaceModified(const Shell& shell, int face, bool flag)
{
    Queue(shell.name, kSetFaceModified, face, 0, 0, flag);
}

void CTrimOutline::DeleteLayer(const Shell& shell, int face, Trim& trim, int i)
{
    trim.layers.removeAt(i);
    Queue(shell.name, kDeleteLayer, face, trim.index, i, false);
}

void CTrimOutline::DeleteTrimDamping(const Shell& shell, int face, Trim& trim, int i)
{
    trim.damping.removeAt(i);
    Queue(shell.name, kDeleteTrimDamping, face, trim.index, i, false);
}

void CTrimOutline::TakeEdits(QStringList* shells, QList<int>* edits)
{
    *shells = std::move(m_editShells);
    *edits = std::move(m_edits);
    // A moved-from container has no guaranteed content; clearing makes HasEdits false and starts
    // the next batch empty.
    m_editShells.clear();
    m_edits.clear();
}
