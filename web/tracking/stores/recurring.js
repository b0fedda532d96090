// Recurring entries and their trigger: checked at start-up and every minute.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invoke } from '../../kit/bridge.js'
import { reportError } from '../../kit/reportError.js'
import { useToastStore } from '../../kit/stores/toast.js'
import { localDate, localDateOfInstant, localDateTimeAt, localTimeHM, localWeekday } from '../../kit/dates.js'
import { useTimerStore } from './timer.js'
import { newTimeEntry, useEntriesStore } from './entries.js'

const SNOOZE_MS = 30 * 60 * 1000

// Whether a recurrence rule falls due on the local day of `now`. A monthly
// day that a month lacks (the 29th to the 31st) falls on its last day.
export function ruleFallsDue(rule, now) {
  const text = String(rule ?? '')
  const weekday = localWeekday(now)
  if (text === 'daily') return true
  if (text === 'weekdays') return weekday !== 'sat' && weekday !== 'sun'
  if (text.startsWith('weekly:')) return text.slice('weekly:'.length).split(',').includes(weekday)
  if (text.startsWith('monthly:')) {
    const m = /^\s*(\d+)/.exec(text.slice('monthly:'.length))
    const day = m == null ? 0 : Number(m[1])
    if (day < 1 || day > 31) return false
    const lastDay = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate()
    return Math.min(day, lastDay) === now.getDate()
  }
  return false
}

export const useRecurringStore = defineStore('recurring', () => {
  const entries = ref([])
  const pendingPrompt = ref(null)
  // The instant of the check that first raised the open question: its answer
  // belongs to that local day, however late it comes.
  let promptRaisedAt = null
  // Questions closed without an answer (snoozed, or whose entry could not be
  // created): entry id -> { until: ms since the epoch before which it stays
  // quiet, raisedAt: the instant it was first raised, kept when it asks again }
  const unanswered = new Map()
  let checking = false

  // Replaces the list with every recurring entry; resolves to true on success.
  async function fetchEntries() {
    try {
      const result = await invoke('get_recurring_entries')
      entries.value = Array.isArray(result) ? result : []
      // A question about an entry that is no longer stored is not asked.
      const asked = pendingPrompt.value
      if (asked && !entries.value.some((e) => e.id === asked.id)) pendingPrompt.value = null
      return true
    } catch (error) {
      reportError(error, 'Failed to fetch recurring entries', fetchEntries)
      return false
    }
  }

  // Stores a new recurring entry and reloads the list; answers its id. A
  // failure is reported and passed on.
  async function createEntry(entry) {
    try {
      const id = await invoke('create_recurring_entry', { entry })
      await fetchEntries()
      return id
    } catch (error) {
      reportError(error, 'Failed to create recurring entry')
      throw error
    }
  }

  // Stores a changed recurring entry and reloads the list; a failure is reported and passed on.
  async function updateEntry(entry) {
    try {
      await invoke('update_recurring_entry', { entry })
      await fetchEntries()
    } catch (error) {
      reportError(error, 'Failed to update recurring entry')
      throw error
    }
  }

  // Deletes a recurring entry and reloads the list; a failure is reported and passed on.
  async function deleteEntry(id) {
    try {
      await invoke('delete_recurring_entry', { id })
      await fetchEntries()
    } catch (error) {
      reportError(error, 'Failed to delete recurring entry')
      throw error
    }
  }

  // Switches an entry off when it is on (1), and on otherwise (0 or none).
  const toggleEnabled = (entry) => updateEntry({ ...entry, enabled: entry.enabled === 1 ? 0 : 1 })

  // The time entry of a recurring entry on the local day of `now`.
  function buildTimeEntry(entry, now) {
    const start = localDateTimeAt(localDate(now), entry.time_of_day)
    if (!start) throw new Error(`Invalid time of day: ${entry.time_of_day}`)
    return newTimeEntry({
      project_id: entry.project_id,
      task_id: entry.task_id ?? null,
      description: entry.description ?? null,
      start,
      duration: Number(entry.duration) || 0,
      billable: 1,
    })
  }

  // Records that an entry fired on the local day of `now`.
  async function markTriggered(entry, now) {
    if (entry.id == null) return
    const stamp = new Date(now).toISOString()
    try {
      await invoke('update_recurring_last_triggered', { id: entry.id, lastTriggered: stamp })
      const listed = entries.value.find((e) => e.id === entry.id)
      if (listed) listed.last_triggered = stamp
    } catch (error) {
      console.error('Failed to update last_triggered:', error)
    }
  }

  // `raisedAt` is the instant a question closed unanswered was first raised.
  async function fire(entry, now, raisedAt = now) {
    const toast = useToastStore()
    if (entry.mode === 'auto_create') {
      let created = false
      try {
        await invoke('create_time_entry', { entry: buildTimeEntry(entry, now) })
        created = true
        useEntriesStore().noteChanged()
        toast.success('Recurring entry created')
      } catch (error) {
        console.error('Failed to auto-create recurring entry:', error)
      }
      // Marked only when the day's entry exists: a failed creation tries again.
      if (created) await markTriggered(entry, now)
    } else if (entry.mode === 'prompt') {
      pendingPrompt.value = entry
      promptRaisedAt = new Date(raisedAt)
    } else if (entry.mode === 'prefill_timer') {
      const timer = useTimerStore()
      if (timer.isStopped) {
        timer.setProject(entry.project_id)
        if (entry.task_id != null) timer.setTask(entry.task_id)
        if (entry.description) timer.setDescription(entry.description)
        toast.info('Timer pre-filled from recurring entry')
      }
      await markTriggered(entry, now)
    } else {
      // A mode this page does not know does nothing, but the day counts as
      // handled, so the entry is not looked at again at every check.
      await markTriggered(entry, now)
    }
  }

  // Fires every enabled entry that falls due now and has not fired today. A
  // check asked for while one runs does nothing: a slow command would
  // otherwise let two checks fire the same entry twice. While a question is
  // open no other is raised (an entry due asks at a later check), and the open
  // one is left as it is: raised again it would belong to the day of the
  // check, not to the day it asks about. Never rejects.
  async function checkRecurrences(now = new Date()) {
    if (checking) return
    checking = true
    try {
      await runCheck(now)
    } finally {
      checking = false
    }
  }

  async function runCheck(now) {
    if (!entries.value.length) return
    const today = localDate(now)
    const hm = localTimeHM(now)
    for (const entry of [...entries.value]) {
      try {
        if (entry.enabled === 0) continue
        if (entry.last_triggered && localDateOfInstant(entry.last_triggered) === today) continue
        if (hm < String(entry.time_of_day ?? '')) continue
        if (!ruleFallsDue(entry.recurrence_rule, now)) continue
        const open = pendingPrompt.value
        if (open && (entry.mode === 'prompt' || open.id === entry.id)) continue
        const waiting = entry.id != null ? unanswered.get(entry.id) : undefined
        if (waiting && now.getTime() < waiting.until) continue
        unanswered.delete(entry.id)
        await fire(entry, now, waiting?.raisedAt ?? now)
      } catch (error) {
        console.error('Recurring entry check failed:', error)
      }
    }
  }

  // The instant an answer given at `now` counts for: `now` on the day the
  // question was raised, else the moment it was raised (a question left open
  // overnight is answered for its own day).
  function answeredFor(now) {
    const raised = promptRaisedAt
    promptRaisedAt = null
    return raised && localDate(raised) !== localDate(now) ? raised : now
  }

  // "Create Entry": creates the time entry of the day the question was raised
  // for, and marks the entry for that day.
  async function confirmPrompt(now = new Date()) {
    const entry = pendingPrompt.value
    const raisedAt = promptRaisedAt ?? now
    const day = answeredFor(now)
    pendingPrompt.value = null
    if (!entry) return
    try {
      await invoke('create_time_entry', { entry: buildTimeEntry(entry, day) })
      useEntriesStore().noteChanged()
      useToastStore().success('Recurring entry created')
      await markTriggered(entry, day)
    } catch (error) {
      reportError(error, 'Failed to create recurring entry')
      // It asks again at the next check, about the same day.
      if (entry.id != null) unanswered.set(entry.id, { until: 0, raisedAt })
    }
  }

  // "Snooze 30min": keeps the entry quiet for 30 minutes; it then asks again
  // about the day it asked about.
  function snoozePrompt(now = new Date()) {
    const entry = pendingPrompt.value
    const raisedAt = promptRaisedAt ?? now
    promptRaisedAt = null
    pendingPrompt.value = null
    if (entry?.id != null) unanswered.set(entry.id, { until: now.getTime() + SNOOZE_MS, raisedAt })
  }

  // "Skip": marks the entry for the day the question was raised for, creating nothing.
  async function skipPrompt(now = new Date()) {
    const entry = pendingPrompt.value
    const day = answeredFor(now)
    pendingPrompt.value = null
    if (entry) await markTriggered(entry, day)
  }

  return {
    entries,
    pendingPrompt,
    fetchEntries,
    createEntry,
    updateEntry,
    deleteEntry,
    toggleEnabled,
    checkRecurrences,
    confirmPrompt,
    snoozePrompt,
    skipPrompt,
  }
})
