// The life of a record's edit form: opening it filled from a record factory,
// remembering its clean state for the discard question, closing it (asking
// first when something changed) and saving it (closing only when the save
// worked, so a failed save keeps what was typed).
//
//   const clientForm = useRecordForm({ create: newClient })
//   clientForm.open(client)        // edit; clientForm.open() creates
//   clientForm.save(async (record) => ok)   // closes when the write answers true
//   <AppFormDialog :record-form="clientForm" title="..." title-id="..."> <form>...</form> </AppFormDialog>
//
// `create(values)` builds the form's record (the defaults with `values` laid
// over them); `state(form)` is what the discard question compares, the whole
// record by default. The returned object is reactive: `show`, `form`,
// `editing`, `saving` read as plain values in templates and scripts.
import { computed, reactive, ref } from 'vue'
import { useFormGuard } from './formGuard.js'

export function useRecordForm({ create, state = (form) => ({ ...form }) }) {
  const show = ref(false)
  const saving = ref(false)
  const form = reactive({})
  const guard = useFormGuard()

  const snapshotState = () => state(form)

  // Fills the form from a record (its id makes it an edit) and opens it.
  function open(values = {}) {
    refill(values)
    show.value = true
  }

  // Fills the form anew and takes that as its clean state (for a form that
  // changes what it edits while open, such as a new record once it was created).
  function refill(values = {}) {
    for (const key of Object.keys(form)) delete form[key]
    Object.assign(form, create(values))
    guard.snapshot(snapshotState())
  }

  // Takes the form's state of this moment as the clean one.
  function markClean() {
    guard.snapshot(snapshotState())
  }

  function close() {
    show.value = false
  }

  // Backdrop, Escape or the like: closes at once when nothing changed,
  // otherwise asks through the discard dialog first.
  function dismiss() {
    guard.tryClose(snapshotState(), close)
  }

  // Runs `write(record)` with a copy of the form; the form closes when it
  // answers true and stays open with what was typed otherwise. A second save
  // while one runs does nothing. Answers what `write` answered.
  async function save(write) {
    if (saving.value) return false
    saving.value = true
    try {
      const ok = await write({ ...form })
      if (ok === true) close()
      return ok
    } finally {
      saving.value = false
    }
  }

  return reactive({
    show,
    form,
    saving,
    editing: computed(() => form.id != null),
    showDiscardDialog: guard.showDiscardDialog,
    open,
    refill,
    markClean,
    close,
    dismiss,
    save,
    // The discard dialog's answers.
    confirmDiscard: guard.confirmDiscard,
    cancelDiscard: guard.cancelDiscard,
  })
}
