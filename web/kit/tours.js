// The feature tours, keyed by id. Each step points at an element of its
// screen through the attribute data-tour-id.
const step = (targetId, placement, title, content) => ({ target: `[data-tour-id="${targetId}"]`, title, content, placement })

export const tours = Object.freeze({
  clients: {
    id: 'clients',
    route: '/clients',
    steps: [step('new-client', 'bottom', 'Add a client', 'Click here to create your first client. Add their name, email, company, and payment terms.')],
  },
  projects: {
    id: 'projects',
    route: '/projects',
    steps: [step('new-project', 'bottom', 'Create a project', 'Projects organize your time entries. Set an hourly rate, pick a color, and assign a client.')],
  },
  timer: {
    id: 'timer',
    route: '/timer',
    steps: [
      step('timer-project', 'bottom', 'Pick a project', 'Select which project you are working on. This links your time to the right place.'),
      step('timer-start', 'top', 'Start tracking', 'Hit this button to start the clock. Press it again to stop and save your entry.'),
      step('timer-description', 'top', 'Describe your work', 'Add a note about what you are working on. This shows up in entries and reports.'),
    ],
  },
  entries: {
    id: 'entries',
    route: '/entries',
    steps: [step('entries-tabs', 'bottom', 'Browse your entries', 'Switch between list and timeline views to see your tracked time different ways.')],
  },
  invoices: {
    id: 'invoices',
    route: '/invoices',
    steps: [step('new-invoice', 'bottom', 'Create an invoice', 'Generate invoices from your tracked time. Pick a client, date range, and template.')],
  },
  reports: {
    id: 'reports',
    route: '/reports',
    steps: [
      step('reports-daterange', 'bottom', 'Set your date range', 'Pick a start and end date for your report. The default is the current month.'),
      step('reports-generate', 'bottom', 'Generate the report', 'Click Generate to see hours, earnings, and project breakdowns for the selected period.'),
      step('reports-tabs', 'bottom', 'Explore report types', 'Switch between Hours, Profitability, and Expenses views for different insights.'),
    ],
  },
})
