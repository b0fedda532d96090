// The colour of an entry, a chart slice or a row whose project is unknown or unset.
export const NO_PROJECT_COLOR = '#6B7280'
