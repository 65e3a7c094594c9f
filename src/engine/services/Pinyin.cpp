/*
 * Turns names into pinyin initials by converting them to GBK and looking up each double-byte
 * character. Lead bytes B0 to D7 are answered by the range table, D8 to F7 by the letter table,
 * and other double-byte leads by a lookup usually backed by an HzTable of GG_HZ rows. The overload
 * that takes a connection reads GG_HZ only when the converted text has such a lead. Conversion
 * runs through iconv descriptors kept per thread.
 */
#include "services/Pinyin.h"

#include "sql/Connection.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace meddesk {

namespace {

// The first code of each initial's range of level-1 characters (lead bytes B0 to D7, ordered by
// pinyin); a range runs up to the code before the next one, the last up to D7FE.
struct Level1Range {
    quint16 from;
    char initial;
};
// Must stay in ascending order: level1Initial takes the last entry not above the code and stops at
// the first larger one.
constexpr std::array<Level1Range, 23> kLevel1 = {{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};

// Level-2 characters (lead bytes D8 to F7): one row per lead byte, one letter per trail byte
// A1 to FE. The blanks (E2BB, ECEA, F2AE) give a space.
constexpr std::array<const char *, 32> kLevel2 = {{
    "CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG", // D8
    "TTNJJEYKKZYTCJNMCYLQLYPYQFQRPZSLWBTGKJFYXJWZLTBNCXJJJJZXDTTSQZYCDXXHGCKBPHFFSSYYBGMXLPBYLLLHLX", // D9
    "SPZMYJHSOJNGHDZQYKLGJHXGQZHXQGKEZZWYSCSCJXYEYXADZPMDSSMZJZQJYZCDJEWQJBDZBXGZNZCPWHKXHQKMWFBPBY", // DA
    "DTJZZKQHYLYGXFPTYJYYZPSZLFCHMQSHGMXXSXJJSDCSBBQBEFSJYHXWGZKPYLQBGLDLCCTNMAYDDKSSNGYCSGXLYZAYBN", // DB
    "PTSDKDYLHGYMYLCXPYCJNDQJWXQXFYYFJLEJBZRXCCQWQQSBZKYMGPLBMJRQCFLNYMYQMSQYRBCJTHZTQFRXQHXMJJCJLX", // DC
    "QGJMSHZKBSWYEMYLTXFSYDSGLYCJQXSJNQBSCTYHBFTDCYZDJWYGHQFRXWCKQKXEBPTLPXJZSRMEBWHJLBJSLYYSMDXLCL", // DD
    "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMCYKLDYXZPWLGGSMTCFPAJJZYLJTYANJGBJPLQGDZYQYAXBKYSECJSZNSLYZH", // DE
    "ZXLZCGHPXZHZNYTDSBCJKDLZAYFMYDLEBBGQYZKXGLDNDNYSKJSHDLYXBCGHXYPKDQMMZNGMMCLGWZSZXZJFZNMLZZTHCS", // DF
    "YDBDLLSCDDNLKJYKJSYCJLKOHQASDKNHCSGANHDAASHTCPLCPQYBSDMPJLPCJOQLCDHJJYSPRCHNKNNLHLYYQYHWZPTCZG", // E0
    "WWMZFFJQQQQYXACLBHKDJXDGMMYDJXZLLSYGXGKJRYWZWYCLZMSSJZLDBYDCPCXYHLXCHYZJQSQQAGMNYXPFRKSSBJLYXY", // E1
    "SYGLNSCMHCWWMNZJJLXXHCHSYD CTXRYCYXBYHCSMXJSZNPWGPXXTAYBGAJCXLYSDCCWZOCWKCCSBNHCPDYZNFCYYTYCKX", // E2
    "KYBSQKKYTQQXFCWCHCYKELZQBSQYJQCCLMTHSYWHMKTLKJLYCXWHEQQHTQHZPQSQSCFYMMDMGBWHWLGSLLYSDLMLXPTHMJ", // E3
    "HWLJZYHZJXHTXJLHXRSWLWZJCBXMHZQXSDZPMGFCSGLSXYMJSHXPJXWMYQKSMYPLRTHBXFTPMHYXLCHLHLZYLXGSSSSTCL", // E4
    "SLDCLRPBHZHXYYFHBBGDMYCNQQWLQHJJZYWJZYEJJDHPBLQXTQKWHLCHQXAGTLXLJXMSLXHTZKZJECXJCJNMFBYCSFYWYB", // E5
    "JZGNYSDZSQYRSLJPCLPWXSDWEJBJCBCNAYTWGMPABCLYQPCLZXSBNMSGGFNZJJBZSFZYNDXHPLQKZCZWALSBCCJXJYZHWK", // E6
    "YPSGXFZFCDKHJGXDLQFSGDSLQWZKXTMHSBGZMJZRGLYJBPMLMSXLZJQQHZSJCZYDJWBMJKLDDPMJEGXYHYLXHLQYQHKYCW", // E7
    "CJMYYXNATJHYCCXZPCQLBZWWYTWBQCMLPMYRJCCCXFPZNZZLJPLXXYZTZLGDLDCKLYRLZGQTGJHHGJLJAXFGFJZSLCFDQZ", // E8
    "LCLGJDJCSNCLLJPJQDCCLCJXMYZFTSXGCGSBRZXJQQCTZHGYQTJQQLZXJYLYLBCYAMCSTYLPDJBYREGKJZYZHLYSZQLZNW", // E9
    "CZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYGHZMYCNQSYCYHBHGXKAMTXYXNBSKYZZGJZLQJDFCJXDYGJQJJPMGWGJJJPKQSB", // EA
    "GBMMCJSSCLPQPDXCDYYKYWCJDDYYGYWRHJRTGZNYQLDKLJSZZGZQZJGDYKSHPZMTLCPWNJAFYZDJCNMWESCYGLBTZCGMSS", // EB
    "LLYXQSXSBSJSBBGGGHFJLYPMZJNLYYWDQSHZXTYYWHMCYHYWDBXBTLMSYYYFSXJCSDXXLHJHF SXZQHFZMZCZTQCXZXRTT", // EC
    "DJHNNYZQQMNQDMMGLYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCZJDXBZGSQQDDJCMBKZFFXMKDMDSYYSZCMLJDSYN", // ED
    "SPRSKMKMPCKLGDBQTFZSWTFGGLYPLLJZHGJJGYPZLTCSMCNBTJBQFKTHBYZGKPBBYMTDSSXTBNPDKLEYCJNYCDYKZDDHQH", // EE
    "SDZSCTARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSECSHALQFMMGJNLYJBBTMLYZXDCJPLDLPCQDHZYCBZSCZBZMSLJFLKR", // EF
    "ZJSNFRGJHXPDHYJYBZGDLJCSEZGXLBLHYXTWMABCHECMWYJYZLLJJYHLGBDJLSLYGKDZPZXJYYZLWCXSZFGWYYDLYHCLJS", // F0
    "CMBJHBLYZLYCBLYDPDQYSXQZBYTDKYYJYYCNRJMPDJGKLCLJBCTBJDDBBLBLCZQRPPXJCGLZCSHLTOLJNMDDDLNGKAQHQH", // F1
    "JHYKHEZNMSHRP QQJCHGMFPRXHJGDYCHGHLYRZQLCYQJNZSQTKQJYMSZSWLCFQQQXYFGGYPTQWLMCRNFKKFSYYLQBMQAMM", // F2
    "MYXCTPSHCPTXXZZSMPHPSHMCLMLDQFYQXSZYJDJJZZHQPDSZGLSTJBCKBXYQZJSGPSXQZQZRQTBDKYXZKHHGFLBCSMDLDG", // F3
    "DZDBLZYYCXNNCSYBZBFGLZZXSWMSCCMQNJQSBDQSJTXXMBLTXZCLZSHZCXRQJGJYLXZFJPHYXZQQYDFQJJLZZNZJCDGZYG", // F4
    "CTXMZYSCTLKPHTXHTLBJXJLXSCDQXCBBTJFQZFSLTJBTKQBXXJJLJCHCZDBZJDCZJDCPRNPQCJPFCZLCLZXBDMXMPHJSGZ", // F5
    "GSZZQLYLWTJPFSYASMCJBTZYYCWMYTCSJJLQCQLWZMALBXYFBPNLSFHTGJWEJJXXGLLJSTGSHJQLZFKCGNNDSZFDEQFHBS", // F6
    "AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZMQASLDCYXYQDLQCAFYWYXQHZ", // F7
}};

// True for a lead byte in which some initial's range begins, such as B0; B1 lies wholly inside the
// B range and gives false.
bool isBoundaryLead(unsigned char lead)
{
    for (const Level1Range &r : kLevel1)
        if ((r.from >> 8) == lead)
            return true;
    return false;
}

char level1Initial(unsigned char lead, unsigned char trail)
{
    // The trail byte is checked only where a range starts. So B0 40 has no initial, while B1 40 is
    // compared as a number and falls into the B range.
    if (isBoundaryLead(lead) && (trail < 0xA1 || trail > 0xFE))
        return 0;
    const quint16 code = static_cast<quint16>((lead << 8) | trail);
    // An exception to the ranges: by position this code would give C, whose range starts at B2C1.
    if (code == 0xB2CE)
        return 'S';
    char initial = 0;
    // For example B0C4 stays with A, B0C5 is the first code of B, and D6D0 passes every start up
    // to D4D1 and gives Z.
    for (const Level1Range &r : kLevel1) {
        if (code < r.from)
            break;
        initial = r.initial;
    }
    return initial;
}

// One converter per direction and thread; iconv descriptors are not shareable.
class Converter {
public:
    // iconv_open reports failure as -1. The object still exists then, and convert gives empty
    // output for any input.
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts `in`; an input sequence the target cannot hold is replaced by `replacement` and
    // skipped (`step` bytes, or the length of one UTF-8 sequence when step is 0).
    QByteArray convert(const QByteArray &in, char replacement, bool utf8Input) const
    {
        QByteArray out;
        if (m_cd == reinterpret_cast<iconv_t>(-1) || in.isEmpty())
            return out;
        // The descriptor outlives a single call, so each conversion first puts it back into its
        // initial state.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // A first guess at the space needed, with room for a two-byte GBK character growing to
        // three UTF-8 bytes; the loop enlarges it when it runs out.
        out.resize(in.size() * 2 + 8);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char *dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        while (srcLeft > 0) {
            // iconv moves both pointers and lowers both counts as it goes, also when it stops
            // early, so the next round resumes where this one ended.
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                // resize may move the buffer, so the write position is kept as an offset and the
                // pointer is rebuilt from it.
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: replace one input character and go on.
            size_t skip = 1;
            if (utf8Input) {
                const unsigned char c = static_cast<unsigned char>(*src);
                // The lead byte tells the sequence length: E4 skips three bytes, so one character
                // the target lacks gives one replacement and not three.
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            }
            // A sequence cut off at the end of the input must not push srcLeft below zero, where
            // the unsigned count would wrap.
            skip = qMin(skip, srcLeft);
            src += skip;
            srcLeft -= skip;
            if (dstLeft < 1) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
            }
            *dst++ = replacement;
            --dstLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // Cuts the unused space, leaving just the bytes written.
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

const Converter &toGbkConverter()
{
    // Opened on a thread's first use and closed when that thread ends.
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

const Converter &fromGbkConverter()
{
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

// Tells whether any lead byte falls outside B0 to F7, the range the built-in tables answer. It
// must agree with the branches of PinyinInitialOf, or GG_HZ would not be loaded for a character
// that needs it.
bool needsHzTable(const QByteArray &gbk)
{
    for (qsizetype i = 0; i < gbk.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80)
            continue;
        if (b < 0xB0 || b > 0xF7)
            return true;
        // Steps over the trail byte, which could otherwise be taken for a lead.
        ++i;
    }
    return false;
}

} // namespace

char PinyinInitialOf(unsigned char lead, unsigned char trail, const HzLookup &hz)
{
    if (lead >= 0xB0 && lead <= 0xD7)
        return level1Initial(lead, trail);
    if (lead >= 0xD8 && lead <= 0xF7) {
        // A trail byte outside the row gives no initial and is not passed on to hz; the check also
        // keeps the index within the row's 94 letters.
        if (trail < 0xA1 || trail > 0xFE)
            return 0;
        // Both indexes start at the first code, so D8A1 is row 0, letter 0.
        return kLevel2[lead - 0xD8][trail - 0xA1];
    }
    if (lead >= 0x80 && hz)
        return hz(lead, trail);
    return 0;
}

QByteArray PinyinInitialsOfBytes(const QByteArray &gbk, const HzLookup &hz)
{
    QByteArray out;
    out.reserve(gbk.size());
    const qsizetype n = gbk.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(gbk[i]);
        // The end test comes before the trail byte is read, so a lone lead byte never reads past
        // the text.
        if (b < 0x80 || i + 1 >= n) {
            // A single-byte character, or a lone byte left over at the end.
            out.append(static_cast<char>(b));
            continue;
        }
        const unsigned char trail = static_cast<unsigned char>(gbk[i + 1]);
        char initial = 0;
        if (b >= 0xA0)
            initial = PinyinInitialOf(b, trail, hz);
        else if (hz)
            initial = hz(b, trail); // the extended code page: only GG_HZ knows it
        // A character without an initial vanishes from the result, but both its bytes are still
        // consumed: "A", D6D0, "1" gives "AZ1".
        if (initial != 0)
            out.append(initial);
        ++i;
    }
    return out;
}

QByteArray ToGbk(const QString &text)
{
    // The input is UTF-8, so a character GBK lacks becomes a single "?".
    return toGbkConverter().convert(text.toUtf8(), '?', true);
}

QString FromGbk(const QByteArray &bytes)
{
    // Here bad input is skipped one byte at a time, and the byte after a bad one is tried again as
    // a new start.
    return QString::fromUtf8(fromGbkConverter().convert(bytes, '?', false));
}

namespace {

// Initials are plain ASCII apart from a lone code-page byte kept at the end, kept as it is.
QString initialsText(const QByteArray &initials)
{
    QString out;
    out.reserve(initials.size());
    // Each byte becomes the character of the same number; the cast keeps bytes from 80 up from
    // turning negative.
    for (const char c : initials)
        out.append(QChar(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

QString PinyinInitials(const QString &text, const HzLookup &hz)
{
    return initialsText(PinyinInitialsOfBytes(ToGbk(text), hz));
}

HzTable HzTable::load(Connection &db)
{
    HzTable table;
    const RowSet rows = db.select(QStringLiteral("select HZ, SZM from GG_HZ"));
    // Rows pass through add in the order the database returns them, so of two rows for one
    // character the later one counts.
    for (int r = 0; r < rows.rowCount(); ++r)
        table.add(rows.text(r, u"HZ"), rows.text(r, u"SZM"));
    return table;
}

void HzTable::add(const QString &character, const QString &initial)
{
    if (character.isEmpty())
        return;
    // The stored character's first code-page character is the key.
    const QByteArray gbk = ToGbk(character);
    // Leaves out single-byte characters, including the "?" that stands for a character GBK cannot
    // hold.
    if (gbk.size() < 2 || static_cast<unsigned char>(gbk[0]) < 0x80)
        return;
    const quint16 code = static_cast<quint16>((static_cast<unsigned char>(gbk[0]) << 8) | static_cast<unsigned char>(gbk[1]));
    const QChar first = initial.isEmpty() ? QChar() : initial.front();
    // An empty or non-ASCII initial also takes away an entry added earlier for the same character.
    if (first.isNull() || first.unicode() >= 0x80) {
        m_initials.remove(code);
        return;
    }
    m_initials.insert(code, static_cast<char>(first.unicode()));
}

char HzTable::initialOf(unsigned char lead, unsigned char trail) const
{
    // 0 for an unknown code is what PinyinInitialsOfBytes takes as "no initial".
    return m_initials.value(static_cast<quint16>((lead << 8) | trail), 0);
}

HzLookup HzTable::lookup() const
{
    // The function holds its own copy of the table, so it stays usable after this object is gone
    // and does not see later calls of add. QHash shares its data, which keeps the copy cheap.
    return [table = *this](unsigned char lead, unsigned char trail) { return table.initialOf(lead, trail); };
}

QString PinyinInitials(Connection &db, const QString &text)
{
    const QByteArray gbk = ToGbk(text);
    HzTable table;
    // When the table is not needed it stays empty, and its lookup would answer 0 for every code.
    if (needsHzTable(gbk))
        table = HzTable::load(db);
    return initialsText(PinyinInitialsOfBytes(gbk, table.lookup()));
}

} // namespace meddesk
