// The delete of a record that takes dependent data along: count what hangs on
// it, show AppCascadeDeleteDialog with the counts (or, where the screen asks
// for it, a plain confirmation when nothing hangs on it), and delete on
// confirmation.
//
//   const projectDelete = useCascadeDelete({
//     count: (project) => store.getProjectDependents(project.id),  // null when counting failed
//     impacts: projectImpacts,                                     // counts -> [{ label, count }]
//     remove: (project) => store.deleteProject(project.id),        // true when deleted
//     plainWhenNone: true,
//   })
//   projectDelete.ask(project)
//   <AppCascadeDeleteDialog :show="projectDelete.showCascade" :impacts="projectDelete.impacts" ... />
//
// A count that failed opens no dialog: the store has reported it, and nothing
// is ever deleted on a count of zero that was not really counted. After the
// confirmation the dialog closes whether the delete worked or not (a failure
// is reported by the store); `onDeleted(record)` runs only after a delete that
// worked.
import { computed, reactive, ref } from 'vue'

export function useCascadeDelete({ count, impacts, remove, plainWhenNone = false, onDeleted = () => {} }) {
  const pending = ref(null)
  const rows = ref([])
  const showCascade = ref(false)
  const showPlain = ref(false)
  const deleting = ref(false)

  // Counts what goes with the record, then asks.
  async function ask(record) {
    const counts = await count(record)
    if (!counts) return false
    pending.value = record
    rows.value = impacts(counts)
    const total = rows.value.reduce((sum, row) => sum + (Number(row.count) || 0), 0)
    if (plainWhenNone && total === 0) showPlain.value = true
    else showCascade.value = true
    return true
  }

  function cancel() {
    showCascade.value = false
    showPlain.value = false
  }

  // Deletes the record that was asked about; answers whether it was deleted.
  async function confirm() {
    const record = pending.value
    if (!record || deleting.value || !(showCascade.value || showPlain.value)) return false
    deleting.value = true
    try {
      const ok = (await remove(record)) === true
      if (ok) onDeleted(record)
      return ok
    } finally {
      deleting.value = false
      // The record stays named while the dialog fades out.
      cancel()
    }
  }

  return reactive({
    pending,
    impacts: rows,
    showCascade,
    showPlain,
    name: computed(() => pending.value?.name ?? ''),
    ask,
    confirm,
    cancel,
  })
}
