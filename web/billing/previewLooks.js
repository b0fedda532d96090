// How each layout of the HTML preview draws the parts the layouts share (the
// page's insets, the row of facts, the From and To blocks, the table, the
// totals and the notes), told as its differences from "clean". Colours are
// the names of the design's slots or fixed colours ("#18181b").

const CLEAN = Object.freeze({
  // The page's inset; a banded top spans the page above the inset body.
  inset: '6%',
  banded: false,
  // The row of facts under the parties: which facts, or none.
  facts: ['number', 'date', 'due'],
  parties: {
    gap: '6%',
    label: 'secondary',
    labelSize: 8,
    toLabel: 'To',
    name: null,
    // The From column's fields, or null for no From column.
    from: ['address', 'email', 'phone'],
    fromSizes: null,
    toSizes: null,
  },
  table: {
    headerFill: true,
    headerPad: '4px',
    headerSize: 7,
    headerWeight: 500,
    headerColor: 'tableHeaderText',
    // A 1 px rule under the header row in this colour.
    headerRule: null,
    doubleRules: false,
    cellPad: '4px',
    cellSize: null,
    lineHeight: null,
    rowBorder: 'tableBorder',
    // The fill of the lines at odd positions, and at even ones.
    alt: null,
    even: null,
    grid: false,
    strips: false,
    widths: [42, 50, 58],
  },
  totals: {
    width: '45%',
    centred: false,
    rowSize: null,
    color: null,
    total: { size: 12, weight: 700, color: 'secondary', border: '1px solid', borderColor: 'tableBorder', above: 4 },
  },
  notes: { centred: false, color: null },
})

const striped = { alt: 'tableRowAlt' }
const total = (size, color, border = null, borderColor = null, more = {}) => ({
  size,
  weight: 700,
  color,
  border,
  borderColor,
  above: border ? 4 : 0,
  ...more,
})
const NAME_ADDRESS_PHONE = ['address', 'phone']
const NAME_ADDRESS = ['address']
const MINIMAL_INK = '#18181b'

// Each layout's differences from "clean".
const DIFFERENCES = {
  clean: {},
  professional: {
    banded: true,
    inset: '4% 6%',
    facts: null,
    parties: { label: 'headerBg', toLabel: 'Bill To' },
    table: { headerPad: '5px 4px', rowBorder: null, ...striped },
    totals: { total: total(13, 'totalHighlight', '2px solid', 'headerBg') },
  },
  bold: {
    banded: true,
    inset: '4% 5%',
    facts: ['date', 'due'],
    parties: { label: 'primary', from: NAME_ADDRESS_PHONE },
    table: { headerPad: '5px 4px', cellPad: '3px 4px', lineHeight: 2, rowBorder: null },
    totals: { total: total(16, 'totalHighlight') },
  },
  minimal: {
    facts: null,
    parties: { label: MINIMAL_INK, name: MINIMAL_INK },
    table: { headerFill: false, headerWeight: 700, headerColor: MINIMAL_INK, cellPad: '6px 4px', rowBorder: null },
    totals: { centred: true, total: total(13, MINIMAL_INK, '1px solid', 'tableBorder') },
    notes: { centred: true, color: '#3f3f46' },
  },
  classic: {
    facts: null,
    parties: { label: 'primary', labelSize: 9, toLabel: 'Bill To', from: null },
    table: { grid: true, rowBorder: null, ...striped },
    totals: { total: total(13, 'totalHighlight', '2px solid', 'primary') },
  },
  modern: {
    facts: null,
    parties: { label: 'primary', from: NAME_ADDRESS_PHONE },
    table: { headerFill: false, headerWeight: 600, headerRule: 'primary' },
    totals: { total: total(13, 'totalHighlight', null, null, { background: 'tableRowAlt', radius: '2px', pad: '5px 4px' }) },
  },
  elegant: {
    facts: null,
    parties: { label: 'primary' },
    table: { headerFill: false, headerWeight: 600, headerPad: '5px 4px', doubleRules: true },
    totals: { total: total(13, 'totalHighlight', '1px solid', 'primary') },
  },
  creative: {
    inset: '5% 5% 5% 7%',
    facts: null,
    parties: { label: 'primary' },
    table: { strips: true, headerWeight: 600, headerPad: '4px 6px', cellPad: '5px 6px', rowBorder: null, alt: 'tableRowAlt', even: 'tableRowAlt' },
    totals: { total: total(14, 'totalHighlight') },
  },
  compact: {
    inset: '4%',
    facts: null,
    parties: { gap: '4%', label: 'primary', labelSize: 7, from: NAME_ADDRESS, fromSizes: [7.5, 7], toSizes: [7, 7] },
    table: { headerSize: 6.5, headerPad: '3px', cellPad: '3px', cellSize: 7, widths: [38, 46, 52], ...striped },
    totals: { width: '40%', rowSize: 7, total: total(10, 'totalHighlight', '1px solid', 'tableBorder') },
  },
  dark: {
    facts: null,
    parties: { label: 'primary', name: 'headerText' },
    table: { headerPad: '5px 4px', alt: 'tableRowAlt', even: 'background' },
    totals: { total: total(14, 'totalHighlight', '1px solid', 'tableBorder') },
  },
  vibrant: {
    banded: true,
    inset: '4% 6%',
    facts: null,
    parties: { label: 'primary', from: NAME_ADDRESS_PHONE },
    table: { headerWeight: 600, ...striped },
    totals: { total: total(14, 'totalHighlight', '2px solid', 'primary') },
  },
  corporate: {
    banded: true,
    inset: '4% 6%',
    facts: null,
    parties: { label: 'primary', toLabel: 'Bill To' },
    table: { grid: true, rowBorder: null, ...striped },
    totals: { total: total(14, 'totalHighlight', '2px solid', 'primary') },
  },
  fresh: {
    facts: ['date', 'due'],
    parties: { label: 'primary', from: NAME_ADDRESS },
    table: striped,
    totals: { total: total(14, 'totalHighlight', '2px solid', 'primary') },
  },
  natural: {
    parties: { label: 'primary', name: 'headerText', from: NAME_ADDRESS },
    table: { alt: 'tableRowAlt', even: 'background' },
    totals: { total: total(14, 'totalHighlight', '2px solid', 'primary') },
  },
  statement: {
    facts: null,
    parties: { label: 'headerText', from: NAME_ADDRESS },
    table: { headerFill: false, headerWeight: 600, headerPad: '5px 4px', cellPad: '5px 4px', rowBorder: null },
    totals: { total: { size: 9, weight: 600, color: 'headerText', border: '1px solid', borderColor: 'tableBorder', above: 3 } },
  },
}

const merged = (differences) =>
  Object.freeze({
    ...CLEAN,
    ...differences,
    parties: { ...CLEAN.parties, ...differences.parties },
    table: { ...CLEAN.table, ...differences.table },
    totals: { ...CLEAN.totals, ...differences.totals, total: { ...CLEAN.totals.total, ...differences.totals?.total } },
    notes: { ...CLEAN.notes, ...differences.notes },
  })

// The fifteen layouts, each with every option of the shared parts.
export const PREVIEW_LOOKS = Object.freeze(Object.fromEntries(Object.entries(DIFFERENCES).map(([id, d]) => [id, merged(d)])))
