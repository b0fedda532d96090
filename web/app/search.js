// The global search's results: projects and invoices from the stores as they
// are held, time entries from the native search (the entries store's
// searchEntries, whose rows entryResult turns into results).

export const MAX_PROJECTS = 5
export const MAX_LOCAL = 10
export const ENTRY_LIMIT = 5
export const ENTRY_SEARCH_DELAY_MS = 200

// Projects whose name contains the query (at most 5), then invoices whose number
// contains it (at most 10 results together), ignoring case; none for a blank query.
export function localResults(query, projects = [], invoices = []) {
  const q = String(query ?? '').toLowerCase().trim()
  if (!q) return []
  const results = []
  for (const project of projects) {
    if (results.length >= MAX_PROJECTS) break
    if (String(project.name ?? '').toLowerCase().includes(q)) {
      results.push({
        type: 'project',
        id: project.id,
        label: project.name,
        sublabel: project.archived ? 'Archived' : 'Active',
        color: project.color || undefined,
        route: '/projects',
      })
    }
  }
  for (const invoice of invoices) {
    if (results.length >= MAX_LOCAL) break
    if (String(invoice.invoice_number ?? '').toLowerCase().includes(q)) {
      results.push({
        type: 'invoice',
        id: invoice.id,
        label: invoice.invoice_number,
        sublabel: invoice.status,
        route: '/invoices',
      })
    }
  }
  return results
}

// One row of the answer of search_entries as a result.
export function entryResult(row) {
  return {
    type: 'entry',
    id: row.id,
    label: row.description || '(no description)',
    sublabel: row.project_name || 'Unknown project',
    color: row.project_color || undefined,
    route: '/entries',
  }
}
