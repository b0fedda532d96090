// Replaying an entry: the timer starts with the entry's project, task,
// description and billable flag, and the Timer screen opens. While a timer
// runs nothing starts and the user is told to stop it first.
import { useRouter } from 'vue-router'
import { useTimerStore } from './stores/timer.js'

export function useReplay() {
  const timer = useTimerStore()
  const router = useRouter()
  return (entry) => {
    if (timer.replay(entry)) router.push('/timer')
  }
}
