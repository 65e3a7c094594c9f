#pragma once

namespace meddesk {

// The named actions of a document window's hot keys. The numbers are those stored in the hot-key
// definitions (GG_KEY_HOT) and returned by FindHotKeyAction; a window ignores the actions it has
// no control for.
enum class DocumentAction : int {
    None = 0,

    // Focus a box.
    FocusNumber = 101,            // Edit_ID (always)
    FocusDate = 102,
    FocusDepartment = 111,
    FocusPartner = 121,
    FocusSendingDepartment = 131, // transfer
    FocusReceivingDepartment = 132,
    FocusPerson = 161,
    FocusSalesKind = 171,         // 批发/零售
    FocusPaymentTerm = 181,
    FocusPaymentTerm2 = 182,
    FocusPeriodDate = 184,        // price adjustment
    FocusInvoiceType = 191,
    FocusInvoiceNumber = 192,
    FocusSplitGoods = 201,
    FocusSplitBatch = 202,
    FocusSplitQuantity = 203,
    FocusAssemblyGoods = 211,
    FocusAssemblyBatch = 212,
    FocusAssemblyQuantity = 213,
    FocusAssemblyFee = 214,
    FocusBarcode = 301,
    FocusAdjustment = 311,        // "调减"
    FocusCashReceived = 312,      // "收款："
    FocusPrepayment = 315,        // "预付"
    FocusAdvance = 316,           // "预收"
    FocusReceivedNow = 321,       // "本次现收"
    FocusPaidNow = 322,           // "本次现付"
    FocusSettlementMethod = 341,
    FocusMemo = 352,
    FocusGoodsColumn = 361,

    // Pickers and dialogs of the current document or line.
    PickPartner = 401,
    PickGoods = 402,
    PickBatch = 403,              // outgoing documents
    GoodsPicture = 404,           // needs an open document, also audited
    LineSerials = 405,
    WholeDiscount = 406,
    SearchGoods = 409,            // needs an open document, also audited
    StockDistribution = 410,
    PrintFormatSetup = 421,       // always
    ManagerDiscount = 430,        // sales outbound

    Audit = 501,
    CancelAudit = 502,            // needs an open document, also audited
    PriorDocument = 701,          // always
    NextDocument = 702,           // always
    DeleteLine = 801,             // without a question, unless the lines stand at their beginning
};

} // namespace meddesk
